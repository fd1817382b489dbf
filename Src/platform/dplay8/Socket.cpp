#include "platform/dplay8/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/dplay8/LogBudget.h"

namespace net {
namespace {

bool MakeNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void SetOption(int fd, int level, int name, int value) {
  setsockopt(fd, level, name, &value, sizeof value);
}

// A broken link (a machine switched off, a cable pulled) is noticed within half a minute.
void KeepAlive(int fd) {
  SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, 10);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, 5);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPCNT, 3);
  SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
}

int MillisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Waits for the socket to become ready for the events; false at the deadline.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    int ready = poll(&entry, 1, MillisecondsUntil(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

Socket NewSocket(int type) {
  int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return Socket();
  Socket s(fd);
  if (!MakeNonBlocking(fd)) return Socket();
  return s;
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

void Socket::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool Resolve(const std::string& host, uint16_t port, sockaddr_in* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
    return false;
  *address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  address->sin_port = htons(port);
  freeaddrinfo(found);
  return true;
}

sockaddr_in AnyAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  return address;
}

std::string AddressText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return text;
}

std::string ToText(const sockaddr_in& address) {
  return AddressText(address) + ":" + std::to_string(ntohs(address.sin_port));
}

Socket OpenUdp(const sockaddr_in& local) {
  Socket s = NewSocket(SOCK_DGRAM);
  if (!s.Valid()) return s;
  // The search address may be a broadcast address.
  SetOption(s.Fd(), SOL_SOCKET, SO_BROADCAST, 1);
  if (bind(s.Fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return Socket();
  return s;
}

Socket OpenListener(const sockaddr_in& local) {
  Socket s = NewSocket(SOCK_STREAM);
  if (!s.Valid()) return s;
  // A new session may take the port of one closed a moment ago.
  SetOption(s.Fd(), SOL_SOCKET, SO_REUSEADDR, 1);
  // Room for a joiner's connection among a flood's, which the host takes in and drops at once.
  constexpr int kBacklog = 128;
  if (bind(s.Fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      listen(s.Fd(), kBacklog) != 0)
    return Socket();
  return s;
}

Socket OpenWakeSignal() { return Socket(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)); }

void Signal(const Socket& wake) {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(wake.Fd(), &one, sizeof one);
}

void ClearSignal(const Socket& wake) {
  uint64_t count;
  [[maybe_unused]] ssize_t got = read(wake.Fd(), &count, sizeof count);
}

uint16_t LocalPort(const Socket& socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(socket.Fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

Socket Accept(const Socket& listener, sockaddr_in* remote) {
  socklen_t length = sizeof *remote;
  int fd = accept4(listener.Fd(), reinterpret_cast<sockaddr*>(remote), &length,
                   SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return Socket();
  KeepAlive(fd);
  return Socket(fd);
}

Io ReceiveSome(const Socket& socket, std::vector<BYTE>& into, size_t max) {
  size_t old = into.size();
  into.resize(old + max);
  ssize_t got = recv(socket.Fd(), into.data() + old, max, 0);
  into.resize(old + (got > 0 ? static_cast<size_t>(got) : 0));
  if (got > 0) return Io::kDone;
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Io::kWouldBlock;
  return Io::kClosed;
}

Io SendSome(const Socket& socket, const std::vector<BYTE>& data, size_t* offset) {
  ssize_t sent = send(socket.Fd(), data.data() + *offset, data.size() - *offset, MSG_NOSIGNAL);
  if (sent >= 0) {
    *offset += static_cast<size_t>(sent);
    return Io::kDone;
  }
  return errno == EAGAIN || errno == EINTR ? Io::kWouldBlock : Io::kClosed;
}

bool ReceiveDatagram(const Socket& socket, std::vector<BYTE>& into, sockaddr_in* from) {
  // Larger datagrams are cut to this and then fail to decode.
  into.resize(2048);
  socklen_t length = sizeof *from;
  ssize_t got = recvfrom(socket.Fd(), into.data(), into.size(), 0,
                         reinterpret_cast<sockaddr*>(from), &length);
  if (got < 0) return false;
  into.resize(static_cast<size_t>(got));
  return true;
}

bool SendDatagram(const Socket& socket, const std::vector<BYTE>& data, const sockaddr_in& to) {
  return sendto(socket.Fd(), data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                sizeof to) == static_cast<ssize_t>(data.size());
}

Socket ConnectBefore(const sockaddr_in& remote, Clock::time_point deadline, const sockaddr_in* local) {
  Socket s = NewSocket(SOCK_STREAM);
  if (!s.Valid()) return s;
  if (local && bind(s.Fd(), reinterpret_cast<const sockaddr*>(local), sizeof *local) != 0) return Socket();
  if (connect(s.Fd(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    if (errno != EINPROGRESS || !WaitFor(s.Fd(), POLLOUT, deadline)) return Socket();
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(s.Fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
      return Socket();
  }
  KeepAlive(s.Fd());
  return s;
}

bool SendBefore(const Socket& socket, const BYTE* data, size_t size, Clock::time_point deadline) {
  while (size > 0) {
    ssize_t sent = send(socket.Fd(), data, size, MSG_NOSIGNAL);
    if (sent > 0) {
      data += sent;
      size -= static_cast<size_t>(sent);
    } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    } else if (!WaitFor(socket.Fd(), POLLOUT, deadline)) {
      return false;
    }
  }
  return true;
}

bool ReceiveBefore(const Socket& socket, BYTE* data, size_t size, Clock::time_point deadline) {
  while (size > 0) {
    ssize_t got = recv(socket.Fd(), data, size, 0);
    if (got > 0) {
      data += got;
      size -= static_cast<size_t>(got);
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      return false;
    } else if (!WaitFor(socket.Fd(), POLLIN, deadline)) {
      return false;
    }
  }
  return true;
}

namespace {

// One for the process: it bounds the one log that every peer writes to.
struct StrangerLog {
  std::mutex lock;
  LogBudget budget;
};

StrangerLog& Strangers() {
  static StrangerLog log;
  return log;
}

void WriteLine(const char* format, va_list args) {
  char line[512];
  vsnprintf(line, sizeof line, format, args);
  fprintf(stderr, "DPlay8: %s\n", line);
}

// Under the stranger log's lock, so that the count goes out before the lines that follow it.
void WriteLeftOutCountLocked(StrangerLog& log, Clock::time_point now) {
  uint64_t leftOut = 0;
  if (log.budget.TakeLeftOut(now, &leftOut))
    fprintf(stderr, "DPlay8: %llu lines more were not logged\n", static_cast<unsigned long long>(leftOut));
}

}  // namespace

void LogNetwork(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine(format, args);
  va_end(args);
}

void LogStranger(const char* format, ...) {
  StrangerLog& log = Strangers();
  std::lock_guard<std::mutex> hold(log.lock);
  const Clock::time_point now = Clock::now();
  WriteLeftOutCountLocked(log, now);
  if (!log.budget.Take(now)) return;
  va_list args;
  va_start(args, format);
  WriteLine(format, args);
  va_end(args);
}

void WriteLeftOutCount() {
  StrangerLog& log = Strangers();
  std::lock_guard<std::mutex> hold(log.lock);
  WriteLeftOutCountLocked(log, Clock::now());
}

Clock::time_point LeftOutCountDue() {
  StrangerLog& log = Strangers();
  std::lock_guard<std::mutex> hold(log.lock);
  return log.budget.LeftOutDue();
}

}  // namespace net
