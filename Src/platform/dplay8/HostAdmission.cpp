#include "platform/dplay8/HostAdmission.h"

#include <algorithm>

namespace {

constexpr size_t kMaxWaitingStrangers = 4;
constexpr size_t kWaitingPerAddress = 1;  // a joiner needs one
// An address that broke off or kept silent this many times lately is turned away, with one try
// more each period: a program that keeps at it costs the host little, and an honest joiner from
// there (the same machine, a shared router) gets in after one such stranger or two.
constexpr uint32_t kMisbehaviours = 3;
constexpr auto kForgiveTime = std::chrono::seconds(10);
// The while for a hello in a place beyond the share of its address: a joiner says hello within a
// round trip, so a stranger at its address (the same machine, a shared router) does not keep it
// out while places are free, and a program there holds those places briefly.
constexpr auto kShortHelloTime = std::chrono::milliseconds(1500);
// A search asks four times a few hundred milliseconds apart: two searches at once, then one a
// second, are answered. Each answer is larger than its request, so more would only multiply
// what a flooding source sends.
constexpr uint32_t kAnswerBurst = 8;
constexpr auto kAnswerPeriod = std::chrono::milliseconds(250);

bool IsWaiting(const CPeerLink& link) {
  return link.IsOpen() && link.GetState() != CPeerLink::State::kJoined;
}

size_t CountWaiting(const PeerLinks& links) {
  return std::count_if(links.begin(), links.end(), [](const auto& link) { return IsWaiting(*link); });
}

// The open link in that state that has waited longest, or null.
CPeerLink* LongestWaiting(const PeerLinks& links, CPeerLink::State state) {
  CPeerLink* longest = nullptr;
  for (const auto& link : links) {
    if (link->IsOpen() && link->GetState() == state &&
        (!longest || link->GetDeadline() < longest->GetDeadline()))
      longest = link.get();
  }
  return longest;
}

}  // namespace

CHostAdmission::CHostAdmission()
    : m_strikes(kMisbehaviours, kForgiveTime), m_answerRates(kAnswerBurst, kAnswerPeriod) {}

void CHostAdmission::Clear() {
  m_strikes.Clear();
  m_answerRates.Clear();
}

// One address holds at most its share of the places where connections wait to say hello, so
// that a program reconnecting from there as its places expire keeps nobody else out. Beyond its
// share, or once it keeps misbehaving, it still gets a free place, for a short while.
const char* CHostAdmission::WhyTurnedAway(const PeerLinks& links, const sockaddr_in& remote, net::Clock::time_point now,
                                          net::Clock::time_point* helloBy) const {
  *helloBy = now + CPeerLink::kHandshakeTime;
  const char* why = nullptr;
  if (IsBarred(remote.sin_addr.s_addr, now)) {
    why = "its connections keep breaking off or keeping silent";
  } else {
    const size_t fromThere = std::count_if(links.begin(), links.end(), [&](const auto& link) {
      return IsWaiting(*link) && link->GetRemoteAddress() == remote.sin_addr.s_addr;
    });
    if (fromThere >= kWaitingPerAddress) why = "its address has connections waiting";
  }
  if (!why) return nullptr;
  if (IsFull(links)) return why;
  *helloBy = now + kShortHelloTime;
  return nullptr;
}

bool CHostAdmission::IsBarred(in_addr_t address, net::Clock::time_point now) const {
  const net::RateBucket* strikes = m_strikes.Find(address);
  return strikes && strikes->IsEmpty(now);
}

void CHostAdmission::Strike(in_addr_t address, net::Clock::time_point now) {
  m_strikes.For(address, now).Take(now);
}

bool CHostAdmission::IsFull(const PeerLinks& links) const { return CountWaiting(links) >= kMaxWaitingStrangers; }

// With every place taken, as four addresses can take them, the connection that has waited
// longest makes room: a joiner says hello within a round trip, a stranger waits out its time.
// A guest goes only when no place waits for a hello.
bool CHostAdmission::MakeRoom(const PeerLinks& links) const {
  if (!IsFull(links)) return true;
  CPeerLink* longest = LongestWaiting(links, CPeerLink::State::kAwaitingHello);
  if (!longest) longest = LongestWaiting(links, CPeerLink::State::kGuest);
  if (!longest) return false;
  net::LogStranger("%s waited longest; dropped to make room", longest->GetRemote().c_str());
  longest->Close();
  return true;
}

bool CHostAdmission::MayAnswer(const sockaddr_in& from, net::Clock::time_point now) {
  if (m_answerRates.For(from.sin_addr.s_addr, now).Take(now)) return true;
  net::LogStranger("%s searches more often than it is answered", net::AddressText(from).c_str());
  return false;
}

// The places where connections wait are few and bounded in time, so these lines are too.
void CHostAdmission::ExpireWaiting(const PeerLinks& links, net::Clock::time_point now) const {
  for (const auto& link : links) {
    if (!IsWaiting(*link) || now < link->GetDeadline()) continue;
    if (link->GetState() == CPeerLink::State::kRefused) {
      link->Close();
      continue;
    }
    net::LogNetwork("%s %s in time; dropped", link->GetRemote().c_str(),
                    link->GetState() == CPeerLink::State::kGuest ? "was not seated" : "said nothing");
    link->CloseForMisbehaving();
  }
}

void CHostAdmission::NoteClosed(const CPeerLink& link, net::Clock::time_point now) {
  // A guest that hangs up is a hello and nothing more, which a program can repeat at will.
  const bool guestLeft = link.GetState() == CPeerLink::State::kGuest && link.HungUp();
  if (guestLeft)
    net::LogStranger("%s, guest %u, left before it was seated", link.GetRemote().c_str(), link.GetPlayer());
  if (guestLeft || link.Misbehaved()) Strike(link.GetRemoteAddress(), now);
}
