#pragma once
// Time as the platform gives it: the performance counter, the millisecond tick count and Sleep,
// all read from one process-wide clock. That clock is the steady clock (time since boot, as on
// the platform), or, for tests and headless runs, a manual clock that stands still until moved:
// Sleep moves it at once instead of waiting, and each reading may move it by a fixed step so that
// code busy-waiting on the tick count still comes to an end.
#include <cstdint>

#include "platform/win32/WinTypes.h"

// Counts of 100 ns; the frequency is always 10,000,000 and both always succeed.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Milliseconds, wrapping at 2^32.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

namespace win32 {

// Switches to the manual clock, starting from the current time; every later reading of the
// counter or the tick count first moves it by `stepPerReadingMicroseconds`.
void UseManualClock(uint64_t stepPerReadingMicroseconds = 0);
// Back to the steady clock.
void UseSteadyClock();
// Moves the manual clock on; no effect on the steady clock.
void AdvanceClock(uint64_t microseconds);

}  // namespace win32
