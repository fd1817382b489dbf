#pragma once
// The game's peer and a bare one in one network session over loopback, on a port the test
// picks, and the lines a peer receives within a while.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/qorScene.h"
#include "frontend/CNetworkPeer.h"
#include "platform/dplay8/Socket.h"
#include "platform/dplay8/WireFormat.h"

// The first of a stretch of 50 ports picked at random below the ephemeral ports Linux hands out
// from 32768, of which the flood tests take thousands at once.
inline int RandomTestPort() { return 20000 + static_cast<int>(std::random_device{}() % 12000); }

// What the tests compare for a player's leaving, which is no line.
inline const char kPlayerLeft[] = "(player left)";

// The next waiting message as text, a leaving as kPlayerLeft; false when none waits.
inline bool TakeLine(CNetworkPeer& peer, std::string* line) {
  NetworkMessage message;
  if (!peer.TakeMessage(&message)) return false;
  *line = message.kind == NetworkMessage::Kind::kPlayerLeft ? kPlayerLeft : message.text;
  return true;
}

// Polls until the condition holds; false after `seconds`.
template <typename Condition>
bool PollUntil(Condition done, double seconds = 20.0) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Up to count lines, waiting at most `seconds` for them.
inline std::vector<std::string> WaitForLines(CNetworkPeer& peer, size_t count, double seconds = 10.0) {
  std::vector<std::string> lines;
  std::string line;
  PollUntil([&] {
    while (lines.size() < count && TakeLine(peer, &line)) lines.push_back(line);
    return lines.size() == count;
  }, seconds);
  return lines;
}

// Searches until the host's session is listed: on a busy machine one search may hear no answer.
inline bool FindSession(CNetworkPeer& peer, int port) {
  return PollUntil([&] { return peer.EnumerateSessions("127.0.0.1", port) == S_OK && peer.GetSession(0); });
}

// Lines that come within the while: for what must not come, and what a flood left.
inline std::vector<std::string> LinesWithin(CNetworkPeer& peer, std::chrono::milliseconds patience) {
  std::vector<std::string> lines;
  const auto until = std::chrono::steady_clock::now() + patience;
  std::string line;
  while (std::chrono::steady_clock::now() < until) {
    if (TakeLine(peer, &line))
      lines.push_back(line);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return lines;
}

// The game's peer, which the game object has opened, hosts or joins a session with a bare peer;
// the joiner takes the seat with "#JOINED", which the host's peer yields here.
inline void OpenLoopbackSession(qorScene& scene, CNetworkPeer& game, CNetworkPeer& bare, bool gameHosts) {
  scene.SetSetting("NetBindAddress", "127.0.0.1");
  scene.SetSetting("NetSearchAddress", "127.0.0.1");
  ASSERT_EQ(bare.Init(kQuenmarApplication), S_OK) << bare.GetLastErrorText();
  CNetworkPeer& host = gameHosts ? game : bare;
  CNetworkPeer& joiner = gameHosts ? bare : game;
  const int first = RandomTestPort();
  int port = 0;
  for (int p = first; p < first + 50 && !port; ++p) {
    scene.SetSetting("NetPort", std::to_string(p));
    if (SUCCEEDED(host.HostSession("board", 2))) port = p;
  }
  ASSERT_NE(port, 0);
  ASSERT_TRUE(FindSession(joiner, port));
  ASSERT_EQ(joiner.ConnectToSession(0), S_OK) << joiner.GetLastErrorText();
  ASSERT_EQ(joiner.SendText("#JOINED tester"), S_OK);
  ASSERT_EQ(WaitForLines(host, 1), std::vector<std::string>{"#JOINED tester"});
  ASSERT_TRUE(PollUntil([&] { return joiner.GetRemotePlayer() && host.GetRemotePlayer(); }));
}

// A connection to the host's port from a local address of the test's choice (127.0.0.x), as
// another machine of the network would make it.
inline net::Socket ConnectFrom(const char* local, int port) {
  sockaddr_in target, from;
  EXPECT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &target));
  EXPECT_TRUE(net::Resolve(local, 0, &from));
  return net::ConnectBefore(target, net::Clock::now() + std::chrono::seconds(5), &from);
}

// What a program that is no game says to join: the session layer's hello and nothing after. The
// host's answer, or E_FAIL when none came.
inline HRESULT SayHello(const net::Socket& link) {
  const std::vector<BYTE> hello = wire::Encode(wire::Hello{kQuenmarApplication});
  const auto deadline = net::Clock::now() + std::chrono::seconds(5);
  BYTE answer[wire::kWelcomeBytes];
  wire::Welcome welcome;
  if (!net::SendBefore(link, hello.data(), hello.size(), deadline) ||
      !net::ReceiveBefore(link, answer, sizeof answer, deadline) || !wire::Decode(answer, sizeof answer, &welcome))
    return E_FAIL;
  return welcome.result;
}

// A line as the game sends it, on a link that said hello: the text in UTF-16 and its NUL.
inline bool SendLine(const net::Socket& link, const std::u16string& text) {
  std::vector<BYTE> frame;
  wire::AppendFrame(frame, reinterpret_cast<const BYTE*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
  return net::SendBefore(link, frame.data(), frame.size(), net::Clock::now() + std::chrono::seconds(5));
}

// The other end closed the link; nothing waits to be read.
inline bool IsClosed(const net::Socket& link) {
  std::vector<BYTE> byte;
  return net::ReceiveSome(link, byte, 1) == net::Io::kClosed;
}

// A machine of its own making on a port of 127.0.0.1: it answers each search with what `answers`
// makes of the search's token, a few datagrams at a time as a flood of them would come.
class ForgedHost {
 public:
  using Answers = std::function<std::vector<wire::EnumResponse>(uint64_t token)>;
  ForgedHost(int port, Answers answers) {
    sockaddr_in local;
    EXPECT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &local));
    m_socket = net::OpenUdp(local);
    EXPECT_TRUE(m_socket.Valid());
    m_thread = std::thread([this, answers] { Run(answers); });
  }
  ~ForgedHost() {
    m_stop = true;
    m_thread.join();
  }

 private:
  void Run(const Answers& answers) {
    std::vector<BYTE> datagram;
    sockaddr_in from;
    wire::EnumRequest request;
    while (!m_stop) {
      if (!net::ReceiveDatagram(m_socket, datagram, &from) || !wire::Decode(datagram.data(), datagram.size(), &request)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      int sent = 0;
      for (const wire::EnumResponse& answer : answers(request.token)) {
        net::SendDatagram(m_socket, wire::Encode(answer), from);
        if (++sent % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }

  net::Socket m_socket;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
