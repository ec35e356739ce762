// The loopback server's sockets on Windows: Winsock, started once.
#include "sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "loopbackserver.h"

namespace kf::soaptest {

// Wine's WinHTTP pools connections across sessions.
bool ClientPoolsConnectionsAcrossSessions() {
    // Returns true here, so tests skip their exact connection-count checks.
    return true;
}

namespace sockets {
namespace {

SOCKET Native(Socket s) {
    return static_cast<SOCKET>(s);
}

// WSAStartup must run before any Winsock call.
struct WinsockInit {
    WinsockInit() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

} // namespace

Socket ListenOnLoopback(int& port) {
    // A function-local static, so Winsock is started on the first ListenOnLoopback and only once.
    static WinsockInit init;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(s, 16);
    // Winsock's getsockname takes an int length rather than socklen_t.
    int len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return static_cast<Socket>(s);
}

Socket Accept(Socket listener) {
    const SOCKET c = accept(Native(listener), nullptr, nullptr);
    return c == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(c);
}

bool Readable(Socket s) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(Native(s), &set);
    timeval tv{0, 50'000};
    // Winsock ignores the first argument of select; the 50 ms limit is what bounds the wait.
    return select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &tv) > 0;
}

bool Writable(Socket s) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(Native(s), &set);
    timeval tv{0, 50'000};
    return select(static_cast<int>(s) + 1, nullptr, &set, nullptr, &tv) > 0;
}

int Send(Socket s, const char* data, std::size_t size) {
    // The size is narrowed to int, as Winsock's send takes.
    return send(Native(s), data, static_cast<int>(size), 0);
}

int Receive(Socket s, char* buffer, std::size_t size) {
    return recv(Native(s), buffer, static_cast<int>(size), 0);
}

void ShutdownAndClose(Socket s) {
    shutdown(Native(s), SD_BOTH);
    Close(s);
}

void Close(Socket s) {
    // Winsock sockets are released with closesocket, not close.
    closesocket(Native(s));
}

} // namespace sockets
} // namespace kf::soaptest
