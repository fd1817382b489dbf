#pragma once
// How many lines the session layer may log: anyone on the network can make it write one (a
// datagram, a connection), so after a burst the lines come at a steady rate and those left out
// are counted, the count going out with the next line that is written.
#include <cstdint>

#include "platform/dplay8/Socket.h"

namespace net {

class LogBudget {
 public:
  static constexpr uint32_t kBurst = 20;
  static constexpr auto kRefill = std::chrono::seconds(1);  // one line more each

  // True when a line may be written now; then *leftOut holds how many were left out before it.
  bool Take(Clock::time_point now, uint64_t* leftOut);

 private:
  uint32_t m_lines = kBurst;
  Clock::time_point m_refilled{};
  bool m_started = false;
  uint64_t m_leftOut = 0;
};

}  // namespace net
