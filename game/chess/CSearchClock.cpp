#include "chess/CSearchClock.h"

#include "platform/crt/Clock.h"

namespace chess {

void CSearchClock::Start() {
  m_running = true;
  m_startMs = crt::clock();
}

void CSearchClock::Stop() {
  m_running = false;
  m_stopMs = crt::clock();
}

long CSearchClock::ElapsedMs() const { return (m_running ? crt::clock() : m_stopMs) - m_startMs; }

}  // namespace chess
