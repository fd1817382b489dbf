#include "platform/win32/Timers.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/KernelObject.h"

namespace {

std::atomic<bool> manual{false};
std::atomic<uint64_t> manualNanoseconds{0};
std::atomic<uint64_t> stepNanoseconds{0};

uint64_t steadyNanoseconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

uint64_t readNanoseconds() {
  if (!manual) return steadyNanoseconds();
  return manualNanoseconds.fetch_add(stepNanoseconds) + stepNanoseconds;
}

}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(readNanoseconds() / 100);
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 10000000;
  return TRUE;
}

DWORD GetTickCount() { return static_cast<DWORD>(readNanoseconds() / 1000000); }

void Sleep(DWORD milliseconds) {
  if (manual) win32::AdvanceClock(uint64_t{milliseconds} * 1000);
  // Sleep(0), and any sleep on the manual clock, only gives up the rest of the time slice.
  if (manual || milliseconds == 0) {
    std::this_thread::yield();
    ExitIfTerminated();
  } else {
    SleepOrTerminate(milliseconds);
  }
}

namespace win32 {

void UseManualClock(uint64_t stepPerReadingMicroseconds) {
  if (!manual) manualNanoseconds = steadyNanoseconds();
  stepNanoseconds = stepPerReadingMicroseconds * 1000;
  manual = true;
}

void UseSteadyClock() { manual = false; }

void AdvanceClock(uint64_t microseconds) { manualNanoseconds += microseconds * 1000; }

}  // namespace win32
