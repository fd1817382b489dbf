/*
 * Serves wall time in two forms: a shared millisecond clock, made on first request from whichever
 * counter the machine has, and a separate lap meter in seconds.
 */
#include "core/CTimer.h"

#include <utility>

#include "platform/win32/Timers.h"

uint32_t CTickTimer::GetTime() { return GetTickCount(); }

uint32_t CPerfTimer::GetTime() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return Advance(now.QuadPart);
}

uint32_t CPerfTimer::Advance(int64_t now) {
  // Scaling before dividing keeps the fraction: at 3000 counts a second, a step of 10 gives 3 ms
  // and carries 1000, so a following step of 11 gives exactly 4 ms.
  int64_t value = (now - m_lastCount) * 1000 + m_remainder;
  m_remainder = value % m_frequency;
  m_lastCount = now;
  m_total += static_cast<uint32_t>(value / m_frequency);
  return m_total;
}

float CWallLap::Take() {
  LARGE_INTEGER now{}, frequency{};
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  const bool started = std::exchange(m_started, true);
  const int64_t last = std::exchange(m_last, now.QuadPart);
  if (!started || frequency.QuadPart <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(now.QuadPart - last) / static_cast<double>(frequency.QuadPart));
}

CTimer* GetTimerInstance() {
  // Made once, even if a second thread ever reads the clock first.
  static CTimer* instance = []() -> CTimer* {
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) return new CPerfTimer(frequency.QuadPart);
    return new CTickTimer;
  }();
  return instance;
}

CTimer* GetTimer() { return GetTimerInstance(); }
