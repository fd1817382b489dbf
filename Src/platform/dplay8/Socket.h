#pragma once
// Sockets for the session layer: IPv4, non-blocking, closed by their owner. Blocking steps
// (name lookup, a join's handshake) take a deadline and run on the caller's thread.
#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace net {

using Clock = std::chrono::steady_clock;

class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : m_fd(fd) {}
  ~Socket() { Close(); }
  Socket(Socket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  int Fd() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  void Close();

 private:
  int m_fd = -1;
};

// A dotted address or a host name; false when it names no IPv4 host.
bool Resolve(const std::string& host, uint16_t port, sockaddr_in* address);
sockaddr_in AnyAddress(uint16_t port);
std::string ToText(const sockaddr_in& address);
std::string AddressText(const sockaddr_in& address);  // without the port

Socket OpenUdp(const sockaddr_in& local);
Socket OpenListener(const sockaddr_in& local);
Socket OpenWakeSignal();
void Signal(const Socket& wake);
void ClearSignal(const Socket& wake);
uint16_t LocalPort(const Socket& socket);

// A connection waiting on the listener, or an invalid socket when none is.
Socket Accept(const Socket& listener, sockaddr_in* remote);

enum class Io { kDone, kWouldBlock, kClosed };
// Appends up to max waiting bytes.
Io ReceiveSome(const Socket& socket, std::vector<BYTE>& into, size_t max);
// Sends from data[*offset..], moving the offset past what went out.
Io SendSome(const Socket& socket, const std::vector<BYTE>& data, size_t* offset);
// False when no datagram is waiting.
bool ReceiveDatagram(const Socket& socket, std::vector<BYTE>& into, sockaddr_in* from);
bool SendDatagram(const Socket& socket, const std::vector<BYTE>& data, const sockaddr_in& to);

// A connected TCP socket, or an invalid one when nobody accepted before the deadline; from the
// local address when one is given.
Socket ConnectBefore(const sockaddr_in& remote, Clock::time_point deadline,
                     const sockaddr_in* local = nullptr);
bool SendBefore(const Socket& socket, const BYTE* data, size_t size, Clock::time_point deadline);
bool ReceiveBefore(const Socket& socket, BYTE* data, size_t size, Clock::time_point deadline);

// The network thread must not touch the console, which belongs to the main thread, so the
// session layer's lines go to the debugger output. The session's own events (a link dropped and
// why, a session filled, a player who left) always go out: its seats and waiting places bound
// them.
void LogNetwork(const char* format, ...) __attribute__((format(printf, 1, 2)));
// What strangers cause (stray datagrams, connections turned away) goes out as a LogBudget allows.
void LogStranger(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes how many lines strangers caused that were left out, once that count is due.
void WriteLeftOutCount();
// When WriteLeftOutCount has a count to write; Clock::time_point::max() when it has none.
Clock::time_point LeftOutCountDue();

}  // namespace net
