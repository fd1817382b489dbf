#pragma once
// What the session layer grants those it cannot trust, log lines and answers to searches alike:
// at most a burst at once, then one more each period.
#include <cstdint>

#include "platform/dplay8/Socket.h"

namespace net {

class RateBucket {
 public:
  RateBucket(uint32_t burst, Clock::duration period) : m_burst(burst), m_left(burst), m_period(period) {}

  // True, using one up, when one is left at that time.
  bool Take(Clock::time_point now);
  // When the period that the last Take fell in ends.
  Clock::time_point PeriodEnd() const { return m_earned + m_period; }
  // Whole again at that time: nothing taken is still owed.
  bool IsFull(Clock::time_point now) const;
  // None left at that time.
  bool IsEmpty(Clock::time_point now) const;

 private:
  void Earn(Clock::time_point now);
  // What is left at that time, counting what was earned since.
  int64_t LeftAt(Clock::time_point now) const;

  uint32_t m_burst;
  uint32_t m_left;
  Clock::duration m_period;
  Clock::time_point m_earned{};
  bool m_started = false;
};

}  // namespace net
