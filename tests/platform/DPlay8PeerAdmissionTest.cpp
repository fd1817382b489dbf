// The host's waiting places for connections that have not said hello: whoever holds them, a
// joiner gets in.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <sys/socket.h>

#include "TestPeer.h"

namespace {

// The refusal of a host that turned the connection away before its hello, and its hanging up.
bool TurnedAway(const net::Socket& socket) {
  BYTE bytes[wire::kWelcomeBytes];
  wire::Welcome welcome;
  return net::ReceiveBefore(socket, bytes, sizeof bytes, net::Clock::now() + kPatience) &&
         wire::Decode(bytes, sizeof bytes, &welcome) && welcome.result == DPNERR_HOSTREJECTEDCONNECTION &&
         HungUp(socket, kPatience);
}

// A connection gone within the while, whether it was told why first or not.
bool GoneWithin(const net::Socket& socket, std::chrono::milliseconds patience) {
  const auto until = net::Clock::now() + patience;
  std::vector<BYTE> bytes;
  for (;;) {
    const net::Io io = net::ReceiveSome(socket, bytes, 64);
    if (io == net::Io::kClosed) return true;
    if (net::Clock::now() > until) return false;
    if (io == net::Io::kWouldBlock) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A program that keeps every waiting place of the host busy from its own address, opening new
// connections as the old ones expire, still leaves a place for a joiner from elsewhere: its
// first connection keeps the whole while, those beyond its share a short one or none.
TEST(DPlay8Peer, ConnectionsWaitingFromOneAddressLeaveRoomForOthers) {
  TestPeer host;
  DWORD port = host.Host();
  std::vector<net::Socket> silent;
  const auto start = net::Clock::now();
  for (int i = 0; i < 6; ++i) {
    silent.push_back(ConnectFrom("127.0.0.2", port));
    ASSERT_TRUE(silent.back().Valid());
  }
  TestPeer joiner;
  EXPECT_EQ(joiner.Join(port), S_OK);
  for (size_t i = 1; i < silent.size(); ++i) EXPECT_TRUE(GoneWithin(silent[i], std::chrono::seconds(3))) << i;
  ASSERT_LT(net::Clock::now() - start, std::chrono::milliseconds(4500)) << "too slow a machine to tell the whiles apart";
  std::vector<BYTE> bytes;
  EXPECT_EQ(net::ReceiveSome(silent[0], bytes, 1), net::Io::kWouldBlock) << "the first keeps its place";
}

// A stranger at the joiner's own address (the same machine, a shared router) that holds the
// address's place and keeps misbehaving does not keep the joiner out while places are free.
TEST(DPlay8Peer, AJoinerAtTheAddressOfAStrangerThatKeepsMisbehavingIsWelcomed) {
  TestPeer host;
  const DWORD port = host.Host(kGame, 2, u"Anna/Desert", DPNSESSION_MIGRATE_HOST | DPNSESSION_HOSTSEATS);
  for (int i = 0; i < 3; ++i) {
    net::Socket left;
    ASSERT_EQ(SayHelloFrom("127.0.0.2", port, &left), S_OK) << i;
    left.Close();
    // Taken in once a hello from elsewhere is answered after the hang-up.
    net::Socket after;
    ASSERT_EQ(SayHelloFrom(("127.0.1." + std::to_string(i + 1)).c_str(), port, &after), S_OK);
  }
  net::Socket stranger = ConnectFrom("127.0.0.2", port);
  ASSERT_TRUE(stranger.Valid());
  net::Socket joiner;
  EXPECT_EQ(SayHelloFrom("127.0.0.2", port, &joiner), S_OK);
}

// Four addresses, as four machines of a network would, take every waiting place and keep it; a
// joiner gets in within its handshake all the same, in place of the one that waited longest.
TEST(DPlay8Peer, FourAddressesHoldingTheWaitingPlacesMakeRoomForAJoiner) {
  TestPeer host;
  DWORD port = host.Host();
  std::vector<net::Socket> silent;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
    silent.push_back(ConnectFrom(from, port));
    ASSERT_TRUE(silent.back().Valid());
  }
  // The host takes waiting connections in before it answers a search that came after them.
  TestPeer joiner;
  ASSERT_FALSE(joiner.SearchUntilFound(port).empty());
  EXPECT_EQ(joiner.Join(port), S_OK) << "turned away at once when no place is made";
  EXPECT_TRUE(HungUp(silent[0], kPatience)) << "the one that waited longest";
  std::vector<BYTE> bytes;
  for (size_t i = 1; i < silent.size(); ++i) EXPECT_EQ(net::ReceiveSome(silent[i], bytes, 1), net::Io::kWouldBlock) << i;
}

// The host drops a player: both sides see the other leave, and the seat is free for someone
// else, from the dropped one's address too (the same machine, a shared router).
TEST(DPlay8Peer, APlayerTheHostDropsLeavesTheSeatToOthers) {
  TestPeer host, dropped;
  DWORD port = host.Host();
  ASSERT_EQ(dropped.Join(port), S_OK);
  ASSERT_TRUE(host.WaitUntil([&] { return host.created.size() == 2; }));
  const DPNID player = host.created[1];
  EXPECT_EQ(dropped.peer->DestroyPeer(host.created[0], nullptr, 0, 0), DPNERR_NOTALLOWED) << "only the host drops";
  ASSERT_EQ(host.peer->DestroyPeer(player, nullptr, 0, 0), S_OK);
  ASSERT_TRUE(host.WaitUntil([&] { return host.destroyed.size() == 1; }));
  EXPECT_EQ(host.destroyed[0], player);
  ASSERT_TRUE(dropped.WaitUntil([&] { return dropped.destroyed.size() == 1; }));
  EXPECT_EQ(host.peer->DestroyPeer(player, nullptr, 0, 0), DPNERR_INVALIDPLAYER);

  TestPeer again;
  EXPECT_EQ(again.Join(port), S_OK);
}

// An address that keeps breaking off or keeping silent has only a short while for its hello,
// and none once every place is taken: the next joiner after a silent stranger from there has the
// whole while, a program there that says hello and hangs up over and over soon has not.
TEST(DPlay8Peer, AnAddressThatKeepsMisbehavingHasAShortWhileAndNoPlaceWhenAllAreTaken) {
  TestPeer host;
  const DWORD port = host.Host(kGame, 2, u"Anna/Desert", kHostSeats);
  net::Socket silent, next;
  ASSERT_EQ(SayHelloFrom("127.0.0.2", port, &silent), S_OK);
  EXPECT_TRUE(HungUp(silent, std::chrono::seconds(15)));
  EXPECT_EQ(SayHelloFrom("127.0.0.2", port, &next), S_OK) << "the next from there";

  for (int i = 0; i < 3; ++i) {
    net::Socket link, after;
    EXPECT_EQ(SayHelloFrom("127.0.0.3", port, &link), S_OK) << i;
    link.Close();
    // Answered from elsewhere once the host has taken the hang-up in.
    const std::string elsewhere = "127.0.1." + std::to_string(i + 1);
    EXPECT_EQ(SayHelloFrom(elsewhere.c_str(), port, &after), S_OK) << i;
  }
  const auto connected = net::Clock::now();
  net::Socket quiet = ConnectFrom("127.0.0.3", port);
  EXPECT_TRUE(HungUp(quiet, std::chrono::seconds(15)));
  EXPECT_LT(net::Clock::now() - connected, std::chrono::seconds(4)) << "a short while";

  std::vector<net::Socket> holders;
  for (const char* from : {"127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"}) holders.push_back(ConnectFrom(from, port));
  // The host has taken them in once it answers a search that came after them.
  TestPeer searcher;
  ASSERT_FALSE(searcher.SearchUntilFound(port).empty());
  EXPECT_TRUE(TurnedAway(ConnectFrom("127.0.0.3", port)));
  net::Socket fresh;
  EXPECT_EQ(SayHelloFrom("127.0.0.8", port, &fresh), S_OK) << "a fresh address makes room";
  EXPECT_EQ(host.created.size(), 1u);
  EXPECT_TRUE(host.destroyed.empty());
}

// A connection begun from there, not waited for: the system keeps asking while the host's
// queue of connections is full.
net::Socket BeginConnection(const char* local, DWORD port) {
  sockaddr_in target, from;
  EXPECT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &target));
  EXPECT_TRUE(net::Resolve(local, 0, &from));
  net::Socket s(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (bind(s.Fd(), reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0)
    connect(s.Fd(), reinterpret_cast<const sockaddr*>(&target), sizeof target);
  return s;
}

// Connections from two hundred and fifty addresses, thousands a second, take every waiting
// place of the host again and again: a joiner is answered all the same, trying again within its
// while when the host let it go before its hello came (its thread may be put aside between its
// connection and its hello on a loaded machine).
TEST(DPlay8Peer, AJoinerAmongAFloodOfConnectionsIsAnswered) {
  TestPeer host;
  const DWORD port = host.Host();
  std::atomic<bool> stop{false};
  std::atomic<int> made{0};
  std::thread flood([&] {
    std::deque<net::Socket> open;
    for (int i = 0; !stop; ++i) {
      const std::string from = "127.0.2." + std::to_string(1 + i % 250);
      open.push_back(BeginConnection(from.c_str(), port));
      if (open.size() > 500) open.pop_front();
      ++made;
      if (i % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const auto until = net::Clock::now() + kPatience;
  while (made < 1000 && net::Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  constexpr int kTries = 20;
  std::vector<HRESULT> answers;
  for (int i = 0; i < kTries; ++i) {
    TestPeer joiner;
    answers.push_back(joiner.Join(port));
  }
  stop = true;
  flood.join();

  // Welcomed, whether the seat was still free or not.
  for (int i = 0; i < kTries; ++i)
    EXPECT_TRUE(answers[i] == S_OK || answers[i] == DPNERR_SESSIONFULL) << i << ": " << std::hex << answers[i];
}

}  // namespace
