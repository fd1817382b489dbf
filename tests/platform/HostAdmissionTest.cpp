// The host's admission rules on a clock of the test's own, beside the socket tests of the peer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/dplay8/HostAdmission.h"

namespace {

using namespace std::chrono_literals;
using Clock = net::Clock;

sockaddr_in From(const char* address) {
  sockaddr_in where{};
  EXPECT_TRUE(net::Resolve(address, 40000, &where));
  return where;
}

// A link without a socket, as the host keeps one, waiting by the deadline.
CPeerLink& AddLink(PeerLinks& links, const char* from, CPeerLink::State state, Clock::time_point deadline) {
  links.push_back(std::make_unique<CPeerLink>(net::Socket(), From(from), state, 0));
  links.back()->SetHelloDeadline(deadline);
  return *links.back();
}

// Strikes the address as a connection from there that misbehaved would.
void Strike(CHostAdmission& admission, const char* from, int times, Clock::time_point now) {
  for (int i = 0; i < times; ++i) {
    PeerLinks links;
    CPeerLink& link = AddLink(links, from, CPeerLink::State::kAwaitingHello, now);
    link.CloseForMisbehaving();
    admission.NoteClosed(link, now);
  }
}

}  // namespace

// Whether a connection gets a place, and by when its hello must come: the whole while, a short
// one beyond its address's share or once the address keeps misbehaving, none once every place is
// taken (a fresh address then makes room).
TEST(HostAdmission, APlaceAndItsWhileFollowFromTheAddressAndTheFreePlaces) {
  struct Case {
    const char* what;
    int strikes;
    Clock::duration sinceStrikes;
    int waitingFromThere, waitingElsewhere;
    bool turnedAway;
    Clock::duration helloTime;
  };
  const Case cases[] = {
      {"a fresh address", 0, 0s, 0, 0, false, 5s},
      {"a fresh address, every place taken", 0, 0s, 0, 4, false, 5s},
      {"one waiting from there", 0, 0s, 1, 0, false, 1500ms},
      {"one waiting from there, every place taken", 0, 0s, 1, 3, true, 0s},
      {"two strikes", 2, 0s, 0, 0, false, 5s},
      {"three strikes", 3, 0s, 0, 0, false, 1500ms},
      {"three strikes, every place taken", 3, 0s, 0, 4, true, 0s},
      {"three strikes, a try earned since", 3, 10s, 0, 0, false, 5s},
      {"three strikes, not yet a try earned", 3, 9900ms, 0, 0, false, 1500ms},
  };
  const Clock::time_point start = Clock::now();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHostAdmission admission;
    Strike(admission, "10.0.0.1", c.strikes, start);
    const Clock::time_point now = start + c.sinceStrikes;
    PeerLinks links;
    for (int i = 0; i < c.waitingFromThere; ++i) AddLink(links, "10.0.0.1", CPeerLink::State::kAwaitingHello, now + 5s);
    for (int i = 0; i < c.waitingElsewhere; ++i) {
      const std::string other = "10.0.1." + std::to_string(i + 1);
      AddLink(links, other.c_str(), CPeerLink::State::kAwaitingHello, now + 5s);
    }
    Clock::time_point helloBy{};
    const char* why = admission.WhyTurnedAway(links, From("10.0.0.1"), now, &helloBy);
    EXPECT_EQ(why != nullptr, c.turnedAway) << (why ? why : "");
    if (!why) EXPECT_EQ(helloBy - now, c.helloTime);
  }
}

// With every place taken, the connection whose time ends first goes; a guest only when no place
// waits for a hello, and players take no place.
TEST(HostAdmission, RoomIsMadeByTheWaitingConnectionWhoseTimeEndsFirst) {
  using State = CPeerLink::State;
  const Clock::time_point now = Clock::now();
  CHostAdmission admission;
  PeerLinks links;
  AddLink(links, "10.0.0.1", State::kJoined, now);
  CPeerLink& guest = AddLink(links, "10.0.0.2", State::kGuest, now + 1s);
  CPeerLink& later = AddLink(links, "10.0.0.3", State::kAwaitingHello, now + 4s);
  CPeerLink& sooner = AddLink(links, "10.0.0.4", State::kAwaitingHello, now + 2s);
  EXPECT_TRUE(admission.MakeRoom(links)) << "three wait: a place is free";
  EXPECT_TRUE(sooner.IsOpen());
  AddLink(links, "10.0.0.5", State::kGuest, now + 3s);
  ASSERT_TRUE(admission.IsFull(links));
  EXPECT_TRUE(admission.MakeRoom(links));
  EXPECT_FALSE(sooner.IsOpen());
  EXPECT_TRUE(later.IsOpen() && guest.IsOpen());
  later.Close();
  AddLink(links, "10.0.0.6", State::kGuest, now + 5s);
  AddLink(links, "10.0.0.7", State::kGuest, now + 5s);
  ASSERT_TRUE(admission.IsFull(links));
  EXPECT_TRUE(admission.MakeRoom(links));
  EXPECT_FALSE(guest.IsOpen()) << "the guest whose time ends first";
}

// A waiting connection goes when its time is up, counting against its address for its silence; a
// guest that hangs up counts too, a player that leaves does not; the strikes are forgiven in time.
TEST(HostAdmission, WaitingPastItsTimeAndLeavingAsAGuestCountAgainstTheAddress) {
  using State = CPeerLink::State;
  const Clock::time_point now = Clock::now();
  CHostAdmission admission;
  PeerLinks links;
  CPeerLink& silent = AddLink(links, "10.0.0.1", State::kAwaitingHello, now + 5s);
  CPeerLink& refused = AddLink(links, "10.0.0.2", State::kRefused, now + 5s);
  admission.ExpireWaiting(links, now + 4999ms);
  EXPECT_TRUE(silent.IsOpen() && refused.IsOpen());
  admission.ExpireWaiting(links, now + 5s);
  EXPECT_FALSE(silent.IsOpen());
  EXPECT_TRUE(silent.Misbehaved());
  EXPECT_FALSE(refused.IsOpen());
  EXPECT_FALSE(refused.Misbehaved());

  Clock::time_point helloBy;
  for (int i = 0; i < 3; ++i) admission.NoteClosed(silent, now + 5s);
  EXPECT_EQ(admission.WhyTurnedAway({}, From("10.0.0.1"), now + 5s, &helloBy), nullptr);
  EXPECT_EQ(helloBy - (now + 5s), 1500ms) << "three silences";
  // A player's leaving is no strike: the joined link closed here did nothing wrong.
  CPeerLink& player = AddLink(links, "10.0.0.3", State::kJoined, now);
  player.Close();
  for (int i = 0; i < 3; ++i) admission.NoteClosed(player, now);
  admission.WhyTurnedAway({}, From("10.0.0.3"), now, &helloBy);
  EXPECT_EQ(helloBy - now, 5s);
}

// Searches from one source: two searches of four requests at once, then one request each quarter
// of a second; another source has its own.
TEST(HostAdmission, SearchesFromOneSourceAreAnsweredAtABoundedRate) {
  const Clock::time_point now = Clock::now();
  CHostAdmission admission;
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(admission.MayAnswer(From("10.0.0.1"), now)) << i;
  EXPECT_FALSE(admission.MayAnswer(From("10.0.0.1"), now + 249ms));
  EXPECT_TRUE(admission.MayAnswer(From("10.0.0.2"), now + 249ms));
  EXPECT_TRUE(admission.MayAnswer(From("10.0.0.1"), now + 250ms));
  EXPECT_FALSE(admission.MayAnswer(From("10.0.0.1"), now + 250ms));
}
