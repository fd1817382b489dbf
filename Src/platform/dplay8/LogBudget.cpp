/*
 * Spends a refilling allowance on lines; the first refusal fixes when the count falls due, and
 * taking the count resets both.
 */
#include "platform/dplay8/LogBudget.h"

namespace net {

bool LogBudget::Take(Clock::time_point now) {
  if (m_lines.Take(now)) return true;
  if (m_leftOut++ == 0) m_due = m_lines.PeriodEnd();
  return false;
}

bool LogBudget::TakeLeftOut(Clock::time_point now, uint64_t* leftOut) {
  if (m_leftOut == 0 || now < m_due) return false;
  *leftOut = m_leftOut;
  m_leftOut = 0;
  m_due = Clock::time_point::max();
  return true;
}

}  // namespace net
