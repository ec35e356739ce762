#pragma once
// The few socket calls the loopback server makes, over the host's socket library; each
// platform edge (windows/, posix/) defines them once. A socket travels as an integer.

#include <cstddef>
#include <cstdint>

namespace kf::soaptest::sockets {

using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

// A listening TCP socket on 127.0.0.1 with an ephemeral port, which it stores in port.
Socket ListenOnLoopback(int& port);
// The next connection on listener, or kNoSocket.
Socket Accept(Socket listener);
// Waits up to 50 ms for the socket to become readable.
bool Readable(Socket s);
// Waits up to 50 ms for room to send.
bool Writable(Socket s);

// Bytes sent or received, 0 or less on failure or at the end.
int Send(Socket s, const char* data, std::size_t size);
int Receive(Socket s, char* buffer, std::size_t size);
// Shuts both directions down, then closes.
void ShutdownAndClose(Socket s);
void Close(Socket s);

} // namespace kf::soaptest::sockets
