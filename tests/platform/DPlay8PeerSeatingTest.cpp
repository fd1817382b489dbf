// A host that seats its players itself: joiners are its guests until it seats one.
#include <gtest/gtest.h>

#include "TestPeer.h"

namespace {

// A host that seats its players itself keeps each joiner that said hello as its guest: no player,
// no place taken, the session answered with the flags the wire always carried. A guest's
// messages reach the host, which seats one; the other is dropped at its time, and the host hears
// of no player leaving.
TEST(DPlay8Peer, AHostThatSeatsItsPlayersKeepsJoinersAsGuestsUntilItSeatsOne) {
  TestPeer host, seated, searcher;
  const DWORD port = host.Host(kGame, 2, u"Anna/Desert", kHostSeats);
  ASSERT_EQ(seated.Join(port), S_OK);
  net::Socket unseated;
  ASSERT_EQ(SayHelloFrom("127.0.0.2", port, &unseated), S_OK) << "a guest takes no place";
  std::vector<Answer> answers = searcher.SearchUntilFound(port);
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers[0].current, 1u);
  EXPECT_EQ(answers[0].flags, DWORD{DPNSESSION_MIGRATE_HOST});
  ASSERT_EQ(host.Send("to no player yet"), S_OK);
  ASSERT_EQ(seated.Send("seat me"), S_OK);
  RawSend(unseated, Frame("me too"));
  ASSERT_TRUE(host.WaitForReceived(2));
  EXPECT_EQ(host.created.size(), 1u) << "the host alone is a player";
  const bool seatedFirst = host.received[0] == "seat me";
  const DPNID guest = host.senders[seatedFirst ? 0 : 1], other = host.senders[seatedFirst ? 1 : 0];

  ASSERT_EQ(host.peer->SeatGuest(guest), S_OK);
  ASSERT_TRUE(host.WaitUntil([&] { return host.created.size() == 2; }));
  EXPECT_EQ(host.created[1], guest);
  EXPECT_EQ(host.peer->SeatGuest(guest), DPNERR_INVALIDPLAYER) << "a player already";
  EXPECT_EQ(host.peer->SeatGuest(other), DPNERR_SESSIONFULL);
  answers = searcher.SearchUntilFound(port);
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers[0].current, 2u);
  ASSERT_EQ(host.Send("to the player"), S_OK);
  ASSERT_TRUE(seated.WaitForReceived(1));
  EXPECT_EQ(seated.received, std::vector<std::string>{"to the player"});

  EXPECT_TRUE(HungUp(unseated, std::chrono::seconds(10))) << "with nothing sent to it";
  EXPECT_TRUE(host.destroyed.empty());
}

// A guest has one message, which seats it or not: what it sent with that one reaches the host
// once it is seated, and a guest that is not seated on it and says more is dropped at once.
TEST(DPlay8Peer, AGuestHasOneMessageBeforeItsSeat) {
  for (const bool seat : {true, false}) {
    SCOPED_TRACE(seat ? "seated on its first message" : "not seated");
    TestPeer host;
    host.onReceive = [&](DPNID sender, const std::string&) {
      if (seat) host.peer->SeatGuest(sender);
    };
    const DWORD port = host.Host(kGame, 2, u"Anna/Desert", kHostSeats);
    net::Socket guest;
    ASSERT_EQ(SayHelloFrom("127.0.0.2", port, &guest), S_OK);
    std::vector<BYTE> bytes = Frame("first");
    const std::vector<BYTE> second = Frame("second");
    bytes.insert(bytes.end(), second.begin(), second.end());
    const auto sent = net::Clock::now();
    RawSend(guest, bytes);
    if (seat) {
      ASSERT_TRUE(host.WaitForReceived(2));
      EXPECT_EQ(host.received, (std::vector<std::string>{"first", "second"}));
      EXPECT_EQ(net::ReceiveSome(guest, bytes, 1), net::Io::kWouldBlock);
    } else {
      EXPECT_TRUE(HungUp(guest, std::chrono::seconds(10)));
      EXPECT_LT(net::Clock::now() - sent, std::chrono::seconds(3)) << "at once, not at its time";
      std::lock_guard<std::mutex> hold(host.lock);
      EXPECT_EQ(host.received, std::vector<std::string>{"first"});
    }
  }
}

}  // namespace
