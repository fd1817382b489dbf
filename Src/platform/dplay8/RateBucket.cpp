#include "platform/dplay8/RateBucket.h"

#include <algorithm>

namespace net {

void RateBucket::Earn(Clock::time_point now) {
  if (!m_started) {
    m_started = true;
    m_earned = now;
  }
  const auto earned = (now - m_earned) / m_period;
  if (earned <= 0) return;
  m_left = static_cast<uint32_t>(std::min<int64_t>(m_burst, m_left + earned));
  m_earned += earned * m_period;
}

bool RateBucket::Take(Clock::time_point now) {
  Earn(now);
  if (m_left == 0) return false;
  --m_left;
  return true;
}

int64_t RateBucket::LeftAt(Clock::time_point now) const {
  if (!m_started) return m_burst;
  return std::min<int64_t>(m_burst, m_left + (now - m_earned) / m_period);
}

bool RateBucket::IsFull(Clock::time_point now) const { return LeftAt(now) >= m_burst; }

bool RateBucket::IsEmpty(Clock::time_point now) const { return LeftAt(now) <= 0; }

}  // namespace net
