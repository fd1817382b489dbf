#pragma once
// Whom a host lets in before anyone is a player: connections wait for their hello in a few
// places, one address holds one of them, an address that keeps breaking off or keeping silent
// gets only a short while for its hello, searches from one source are answered at a bounded
// rate, and a connection that waits past its time is dropped. The rules keep no lock and read no
// clock: the peer's lock guards them with its links, and the peer says what time it is.
#include <memory>
#include <vector>

#include "platform/dplay8/AddressBuckets.h"
#include "platform/dplay8/PeerLink.h"

using PeerLinks = std::vector<std::unique_ptr<CPeerLink>>;

class CHostAdmission {
 public:
  CHostAdmission();

  // Why a connection from there may not wait for its hello now, or null when it may, with the
  // time by which its hello must come.
  const char* WhyTurnedAway(const PeerLinks& links, const sockaddr_in& remote, net::Clock::time_point now,
                            net::Clock::time_point* helloBy) const;
  bool IsFull(const PeerLinks& links) const;
  // Lets the connection that waited longest go when every place is taken; false when every
  // place is taken by a connection that is already going.
  bool MakeRoom(const PeerLinks& links) const;
  bool MayAnswer(const sockaddr_in& from, net::Clock::time_point now);
  // After what arrived was delivered, so that a message in time counts.
  void ExpireWaiting(const PeerLinks& links, net::Clock::time_point now) const;
  // What the way a link closed tells of its address.
  void NoteClosed(const CPeerLink& link, net::Clock::time_point now);
  void Clear();

 private:
  bool IsBarred(in_addr_t address, net::Clock::time_point now) const;
  void Strike(in_addr_t address, net::Clock::time_point now);

  net::AddressBuckets m_strikes;      // what each address did wrong lately
  net::AddressBuckets m_answerRates;  // by the searcher's address
};
