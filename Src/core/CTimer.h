#pragma once
// The process-wide millisecond clock for code that measures wall time outside the frame loop.
// Only differences between readings mean anything.
#include <cstdint>

class CTimer {
 public:
  virtual ~CTimer() = default;
  virtual uint32_t GetTime() = 0;
};

// The system tick count.
class CTickTimer : public CTimer {
 public:
  uint32_t GetTime() override;
};

// The performance counter in milliseconds. The remainder of each conversion is carried into the
// next, so frequent readings do not drift.
class CPerfTimer : public CTimer {
 public:
  explicit CPerfTimer(int64_t frequency) : m_frequency(frequency) {}
  uint32_t GetTime() override;
  // The reading for the counter value `now`; GetTime passes the performance counter.
  uint32_t Advance(int64_t now);
  int64_t GetRemainder() const { return m_remainder; }

 private:
  int64_t m_frequency;
  int64_t m_lastCount = 0;
  int64_t m_remainder = 0;  // below the frequency
  uint32_t m_total = 0;     // wraps
};

// The performance-counter timer, or the tick timer on a machine without a counter; made on first
// use and kept until the process ends.
CTimer* GetTimerInstance();
CTimer* GetTimer();

// Seconds of wall time from one Take to the next, for what must keep pace with the wall clock
// however slow the frames: the chess clocks, the wait after a game. It reads the performance
// counter itself, not the shared timer, whose remainder is not the caller's to move.
class CWallLap {
 public:
  // Seconds since the last Take; 0 at the first.
  float Take();

 private:
  int64_t m_last = 0;
  bool m_started = false;
};

// later - earlier, right across a wrap of the clock between the two readings.
inline uint32_t TimeDiff(uint32_t earlier, uint32_t later) { return later - earlier; }
