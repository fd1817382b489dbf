#include <gtest/gtest.h>

#include "core/CTimer.h"
#include "platform/win32/Timers.h"

namespace {
class ManualClock : public ::testing::Test {
 protected:
  void SetUp() override { win32::UseManualClock(); }
  void TearDown() override { win32::UseSteadyClock(); }
};
}  // namespace

TEST(CPerfTimer, CarriesTheRemainderIntoTheNextReading) {
  CPerfTimer timer(3000);
  struct Step {
    int64_t count;
    int64_t remainder;
    uint32_t total;
  } steps[] = {{1, 1000, 0}, {2, 2000, 0}, {3, 0, 1}, {3003, 0, 1001}};
  for (const Step& s : steps) {
    EXPECT_EQ(timer.Advance(s.count), s.total) << s.count;
    EXPECT_EQ(timer.GetRemainder(), s.remainder) << s.count;
  }
}

TEST(CPerfTimer, TotalWrapsAt32Bits) {
  CPerfTimer timer(1000);
  EXPECT_EQ(timer.Advance(0xFFFFFFF0LL), 0xFFFFFFF0u);
  EXPECT_EQ(timer.Advance(0xFFFFFFF0LL + 32), 16u);
  EXPECT_EQ(TimeDiff(0xFFFFFFF0u, 16u), 32u);
}

TEST_F(ManualClock, ProcessTimerFollowsThePerformanceCounterWithoutDrift) {
  CTimer* timer = GetTimer();
  ASSERT_EQ(timer, GetTimerInstance());
  ASSERT_NE(dynamic_cast<CPerfTimer*>(timer), nullptr);
  uint32_t start = timer->GetTime();
  // Microsecond steps are each far below a millisecond; only the carried remainder adds them up.
  for (int i = 0; i < 5000; ++i) {
    win32::AdvanceClock(1);
    timer->GetTime();
  }
  EXPECT_EQ(TimeDiff(start, timer->GetTime()), 5u);
}

TEST_F(ManualClock, TickTimerIsTheTickCount) {
  CTickTimer timer;
  win32::AdvanceClock(123456);
  EXPECT_EQ(timer.GetTime(), GetTickCount());
}

TEST_F(ManualClock, AWallLapIsTheTimeSinceTheLastTakeFromZeroAtTheFirst) {
  CWallLap lap;
  win32::AdvanceClock(5000000);
  EXPECT_EQ(lap.Take(), 0.0f) << "nothing before the first";
  win32::AdvanceClock(250000);
  EXPECT_FLOAT_EQ(lap.Take(), 0.25f);
  EXPECT_EQ(lap.Take(), 0.0f);
  win32::AdvanceClock(62000000);
  EXPECT_FLOAT_EQ(lap.Take(), 62.0f);
}
