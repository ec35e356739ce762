// The loopback server's sockets on POSIX.
#include "sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "loopbackserver.h"

namespace kf::soaptest {

// Returns false here, so tests compare the connection count with an exact number.
bool ClientPoolsConnectionsAcrossSessions() {
    return false;
}

namespace sockets {

// Binding port 0 lets the system choose a free port; getsockname reads it back, and ntohs turns it
// into host order.
Socket ListenOnLoopback(int& port) {
    const int s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // Up to 16 connections may wait to be accepted.
    listen(s, 16);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return s;
}

Socket Accept(Socket listener) {
    const int c = accept(static_cast<int>(listener), nullptr, nullptr);
    return c < 0 ? kNoSocket : c;
}

// select with a 50 ms limit; a peer that closed also counts as readable, and the next Receive then
// returns 0.
bool Readable(Socket s) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(static_cast<int>(s), &set);
    timeval tv{0, 50'000};
    return select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &tv) > 0;
}

// True when a send can proceed without blocking, so the endless chunked writer never waits on a
// client that stopped reading.
bool Writable(Socket s) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(static_cast<int>(s), &set);
    timeval tv{0, 50'000};
    return select(static_cast<int>(s) + 1, nullptr, &set, nullptr, &tv) > 0;
}

// A peer that went away must end the send, not the process.
int Send(Socket s, const char* data, std::size_t size) {
    return static_cast<int>(send(static_cast<int>(s), data, size, MSG_NOSIGNAL));
}

int Receive(Socket s, char* buffer, std::size_t size) {
    return static_cast<int>(recv(static_cast<int>(s), buffer, size, 0));
}

// Shutting both directions down first tells the peer the connection has ended before the
// descriptor is released.
void ShutdownAndClose(Socket s) {
    shutdown(static_cast<int>(s), SHUT_RDWR);
    Close(s);
}

void Close(Socket s) {
    close(static_cast<int>(s));
}

} // namespace sockets
} // namespace kf::soaptest
