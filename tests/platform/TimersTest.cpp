#include <gtest/gtest.h>

#include <chrono>

#include "platform/win32/Timers.h"

namespace {

LONGLONG counter() {
  LARGE_INTEGER count;
  EXPECT_TRUE(QueryPerformanceCounter(&count));
  return count.QuadPart;
}

class ManualClock : public ::testing::Test {
 protected:
  void TearDown() override { win32::UseSteadyClock(); }
};

}  // namespace

TEST(Timers, CounterAndTickCountShareTheSteadyClock) {
  LARGE_INTEGER frequency;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 10000000);
  LONGLONG before = counter();
  DWORD tick = GetTickCount();
  Sleep(20);
  EXPECT_GE(counter() - before, 20 * 10000);
  EXPECT_GE(GetTickCount() - tick, 19u);
  DWORD later = GetTickCount();
  EXPECT_LE(static_cast<DWORD>(counter() / 10000) - later, 1u);
}

TEST_F(ManualClock, SleepMovesTheClockWithoutWaiting) {
  auto realStart = std::chrono::steady_clock::now();
  win32::UseManualClock();
  DWORD tick = GetTickCount();
  LONGLONG count = counter();
  EXPECT_EQ(GetTickCount(), tick);
  Sleep(21000);
  EXPECT_EQ(GetTickCount() - tick, 21000u);
  EXPECT_EQ(counter() - count, 21000LL * 10000);
  win32::AdvanceClock(1500);
  EXPECT_EQ(counter() - count, 21000LL * 10000 + 15000);
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(5));
}

TEST_F(ManualClock, ReadingsStepTheClockSoBusyWaitsEnd) {
  win32::UseManualClock(100000);  // 100 ms a reading
  DWORD start = GetTickCount();
  int readings = 0;
  while (GetTickCount() - start <= 500) ++readings;
  EXPECT_EQ(readings, 5);
}
