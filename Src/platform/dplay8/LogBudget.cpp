#include "platform/dplay8/LogBudget.h"

#include <algorithm>

namespace net {

bool LogBudget::Take(Clock::time_point now, uint64_t* leftOut) {
  if (!m_started) {
    m_started = true;
    m_refilled = now;
  }
  const auto earned = (now - m_refilled) / kRefill;
  if (earned > 0) {
    m_lines = static_cast<uint32_t>(std::min<int64_t>(kBurst, m_lines + earned));
    m_refilled += earned * kRefill;
  }
  if (m_lines == 0) {
    ++m_leftOut;
    return false;
  }
  --m_lines;
  *leftOut = m_leftOut;
  m_leftOut = 0;
  return true;
}

}  // namespace net
