#pragma once
// How many lines strangers may make the session layer log: anyone on the network can make it
// write one (a datagram, a connection), so after a burst the lines come at a steady rate. Those
// left out are counted, and the count is due when the second they were left out in ends.
#include <cstdint>

#include "platform/dplay8/RateBucket.h"

namespace net {

class LogBudget {
 public:
  static constexpr uint32_t kBurst = 20;
  static constexpr auto kRefill = std::chrono::seconds(1);  // one line more each

  // True when a line may be written now; one that may not is counted.
  bool Take(Clock::time_point now);
  // True, with the count of the lines left out, once that count is due; the count starts again.
  bool TakeLeftOut(Clock::time_point now, uint64_t* leftOut);
  // When the count is due; Clock::time_point::max() while none was left out.
  Clock::time_point LeftOutDue() const { return m_due; }

 private:
  RateBucket m_lines{kBurst, kRefill};
  uint64_t m_leftOut = 0;
  Clock::time_point m_due = Clock::time_point::max();
};

}  // namespace net
