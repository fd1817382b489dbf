// Strangers and misbehaving players on the host's ports: dropped, answered within bounds, and
// the session goes on.
#include <gtest/gtest.h>

#include "TestPeer.h"

namespace {

TEST(DPlay8Peer, StrangersOnThePortAreDroppedAndTheSessionGoesOn) {
  TestPeer host, joiner;
  DWORD port = host.Host();
  ASSERT_EQ(joiner.Join(port), S_OK);

  sockaddr_in target;
  ASSERT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &target));
  net::Socket udp = net::OpenUdp(net::AnyAddress(0));
  net::SendDatagram(udp, {'h', 'e', 'l', 'l', 'o'}, target);
  net::SendDatagram(udp, std::vector<BYTE>(1500, 0xFF), target);

  net::Socket garbage = ConnectFrom("127.0.0.2", port);
  RawSend(garbage, std::vector<BYTE>(300, 0xAB));
  net::Socket oversized = ConnectFrom("127.0.0.3", port);
  RawSend(oversized, Frame(std::string(5000, 'x')));
  net::Socket wrongHello = ConnectFrom("127.0.0.4", port);
  std::vector<BYTE> hello = wire::Encode(wire::Hello{kGame});
  hello[3] = '9';
  RawSend(wrongHello, hello);
  net::Socket silent = RawConnect(port);

  // The host hangs up on each of them; the silent one too, once its time is up.
  for (const net::Socket* stranger : {&garbage, &oversized, &wrongHello}) EXPECT_TRUE(HungUp(*stranger, kPatience));
  ASSERT_EQ(host.Send("to joiner"), S_OK);
  ASSERT_EQ(joiner.Send("to host"), S_OK);
  ASSERT_TRUE(joiner.WaitForReceived(1));
  ASSERT_TRUE(host.WaitForReceived(1));
  EXPECT_EQ(joiner.received[0], "to joiner");
  EXPECT_EQ(host.received[0], "to host");
  EXPECT_EQ(host.created.size(), 2u);
  EXPECT_TRUE(host.destroyed.empty());
  TestPeer searcher;
  EXPECT_EQ(searcher.Search(port).size(), 3u);
}

// A hand-made peer that joined the host's session.
net::Socket RawJoin(DWORD port) {
  net::Socket raw;
  EXPECT_EQ(SayHelloFrom("127.0.0.1", port, &raw), S_OK);
  return raw;
}

// A player that sends more than a message may hold, or holds back the rest of one, loses its
// place in the session, which another player can then take.
TEST(DPlay8Peer, APlayerThatSendsAnOversizedMessageIsDropped) {
  TestPeer host;
  DWORD port = host.Host();
  net::Socket raw = RawJoin(port);
  std::vector<BYTE> bytes = Frame("first");
  std::vector<BYTE> big = Frame(std::string(kDPlay8MaxMessageBytes + 1, '#'));
  bytes.insert(bytes.end(), big.begin(), big.end());
  std::vector<BYTE> last = Frame("never read");
  bytes.insert(bytes.end(), last.begin(), last.end());
  RawSend(raw, bytes);
  ASSERT_TRUE(host.WaitUntil([&] { return host.destroyed.size() == 1; }));
  EXPECT_TRUE(HungUp(raw, kPatience));
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_EQ(host.received[0], "first");

  TestPeer joiner;
  EXPECT_EQ(joiner.Join(port), S_OK);
  EXPECT_EQ(host.Send(std::string(kDPlay8MaxMessageBytes + 1, 'x')), DPNERR_SENDTOOLARGE);
  ASSERT_EQ(host.Send(std::string(kDPlay8MaxMessageBytes, 'z')), S_OK);
  ASSERT_TRUE(joiner.WaitForReceived(1));
  EXPECT_EQ(joiner.received[0], std::string(kDPlay8MaxMessageBytes, 'z'));
}

TEST(DPlay8Peer, APlayerThatLeavesAMessageUnfinishedIsDropped) {
  TestPeer host;
  DWORD port = host.Host();
  net::Socket raw = RawJoin(port);
  std::vector<BYTE> frame = Frame("slow but whole");
  const std::vector<BYTE> head(frame.begin(), frame.begin() + 7), tail(frame.begin() + 7, frame.end());
  RawSend(raw, head);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  RawSend(raw, tail);
  ASSERT_TRUE(host.WaitForReceived(1));
  EXPECT_EQ(host.received[0], "slow but whole");

  const auto sent = net::Clock::now();
  RawSend(raw, head);
  EXPECT_TRUE(HungUp(raw, std::chrono::seconds(15)));
  const auto held = net::Clock::now() - sent;
  EXPECT_GE(held, std::chrono::seconds(4));
  EXPECT_LE(held, std::chrono::seconds(10));
  ASSERT_TRUE(host.WaitUntil([&] { return host.destroyed.size() == 1; }));
  EXPECT_EQ(host.received.size(), 1u);
  TestPeer joiner;
  EXPECT_EQ(joiner.Join(port), S_OK);
}

// A source that searches without pause is answered a few times a second, so that it cannot
// make the host send more than a trickle; a searcher elsewhere is answered as always.
TEST(DPlay8Peer, SearchesFromOneSourceAreAnsweredAtABoundedRate) {
  TestPeer host;
  DWORD port = host.Host();
  sockaddr_in target, from;
  ASSERT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &target));
  ASSERT_TRUE(net::Resolve("127.0.0.2", 0, &from));
  net::Socket flood = net::OpenUdp(from);
  ASSERT_TRUE(flood.Valid());
  const std::vector<BYTE> request = wire::Encode(wire::EnumRequest{kGame, 1});
  const auto start = net::Clock::now();
  for (int i = 0; i < 3000; ++i) {
    net::SendDatagram(flood, request, target);
    if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto seconds = std::chrono::duration<double>(net::Clock::now() - start).count();
  int answers = 0;
  std::vector<BYTE> datagram;
  sockaddr_in sender;
  while (net::ReceiveDatagram(flood, datagram, &sender)) ++answers;
  EXPECT_GT(answers, 0);
  EXPECT_LE(answers, 8 + static_cast<int>(4 * seconds) + 1);
  TestPeer searcher;
  EXPECT_EQ(searcher.Search(port).size(), 3u);
}

}  // namespace
