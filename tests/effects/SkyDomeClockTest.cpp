// The sky's clock: one worker pass per SetTime, paced to its budget; the shown time glides from
// the set time towards the set time plus the time speed during the pass and lands there at the
// hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SkyTestUtil.h"
#include "platform/win32/Timers.h"

namespace {

using SkyDomeClock = SkyTest;

float Angle(const Vec3& a, const Vec3& b) {
  return std::acos(std::clamp(Vec3Dot(a.Normalized(), b.Normalized()), -1.0f, 1.0f));
}

TEST_F(SkyDomeClock, EachTimeSetMakesOnePassAfterWhichTheClockReadsTheTimePlusTheSpeed) {
  MakeSky(12.0f, 0.5f);
  // The colours made with the device objects come over first and move the clock on once.
  ASSERT_TRUE(WaitForPasses(1));
  EXPECT_FLOAT_EQ(sky->GetTime(), 12.5f);
  const struct {
    float set, shown;
  } kCases[] = {{25.0f, 1.5f}, {-1.0f, 23.5f}, {23.75f, 0.25f}, {48.0f, 0.5f}};
  uint32_t passes = 1;
  for (const auto& c : kCases) {
    // Read before the pass can start: a worker run at once may sleep before this thread reads on.
    const DWORD started = GetTickCount();
    sky->SetTime(c.set);
    const float base = sky->GetBaseTime();
    // While the pass runs the clock shows a time of the interval it covers.
    while (sky->GetPassCount() == passes) {
      ASSERT_TRUE(sky->Update(scene.get()));
      if (sky->GetPassCount() > passes) break;
      float shown = sky->GetTime() < base ? sky->GetTime() + 24.0f : sky->GetTime();
      EXPECT_GE(shown, base) << c.set;
      EXPECT_LE(shown, base + 0.5f) << c.set;
    }
    ++passes;
    EXPECT_FLOAT_EQ(sky->GetTime(), c.shown) << c.set;
    // The worker slept off its budget on the test's clock, which only sleeps move.
    DWORD took = GetTickCount() - started;
    EXPECT_GE(took, 2490u) << c.set;
    EXPECT_LE(took, 2510u) << c.set;
  }
  // Without another SetTime the clock stands still.
  for (int frame = 0; frame < 50; ++frame) ASSERT_TRUE(sky->Update(scene.get()));
  EXPECT_EQ(sky->GetPassCount(), passes);
  EXPECT_FLOAT_EQ(sky->GetTime(), 0.5f);
}

TEST_F(SkyDomeClock, HoursThatAreNoNumberAreRefusedAndHugeOnesWrap) {
  MakeSky(12.0f, 0.0f);
  ASSERT_TRUE(WaitForPasses(1));
  for (float hours : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
    sky->SetTime(hours);
    EXPECT_EQ(sky->GetBaseTime(), 12.0f);
  }
  for (int frame = 0; frame < 50; ++frame) ASSERT_TRUE(sky->Update(scene.get()));
  EXPECT_EQ(sky->GetPassCount(), 1u);
  sky->SetTime(1e30f);
  EXPECT_GE(sky->GetBaseTime(), 0.0f);
  EXPECT_LT(sky->GetBaseTime(), 24.0f);
  EXPECT_FLOAT_EQ(sky->GetBaseTime(), std::fmod(1e30f, 24.0f));
}

// More than a day a pass comes round to the same hour: a speed is a day at most, either way.
TEST_F(SkyDomeClock, ATimeSpeedSettingThatIsNoNumberStopsNothingForGood) {
  const struct {
    const char* setting;
    float speed;
  } kCases[] = {{"nan", 0.0f},    {"inf", 24.0f},  {"", 0.0f},        {"abc", 0.0f},
                {"0.25", 0.25f}, {"1e30", 24.0f}, {"-1e30", -24.0f}};
  MakeSky(12.0f, 0.0f);
  for (const auto& c : kCases) {
    scene->SetSetting("TimeSpeed", c.setting);
    ASSERT_TRUE(sky->CreateDeviceObjects(device, scene.get()));
    EXPECT_EQ(sky->GetTimeSpeed(), c.speed) << c.setting;
  }
  // A huge speed still leaves a clock inside the day.
  ASSERT_TRUE(WaitForPasses(1));
  EXPECT_GE(sky->GetTime(), 0.0f);
  EXPECT_LT(sky->GetTime(), 24.0f);
}

// Where the sun is lowest the model's azimuth leaps by a whole turn (near 3:02 on this sky's
// clock); the sun glides the short way across it.
TEST_F(SkyDomeClock, TheSunGlidesTheShortWayAcrossTheAzimuthsLeap) {
  MakeSky(2.5f, 0.5f);
  ASSERT_TRUE(WaitForPasses(1));  // the interval from 3:00 to 3:30
  float startAzimuth, startZenith, endAzimuth, endZenith;
  ReferenceSun(3.0f, &startAzimuth, &startZenith);
  ReferenceSun(3.5f, &endAzimuth, &endZenith);
  ASSERT_GT(std::fabs(endAzimuth - startAzimuth), 3.0f) << "the interval crosses the leap";
  const Vec3 start = SphericalToDirection(startAzimuth, startZenith);
  const Vec3 end = SphericalToDirection(endAzimuth, endZenith);
  const float span = Angle(start, end);
  // Real sleeps, and frames as fast as they come: a pass races through the vertices its budget
  // leaves less than a millisecond each.
  win32::UseSteadyClock();
  sky->SetPassBudget(300);
  sky->SetTime(3.0f);
  int inside = 0;
  while (sky->GetPassCount() == 1) {
    ASSERT_TRUE(sky->Update(scene.get()));
    if (sky->GetPassCount() > 1) break;
    Vec3 sun = sky->GetSunDirection();
    EXPECT_LE(Angle(sun, start), span + 1e-3f);
    EXPECT_LE(Angle(sun, end), span + 1e-3f);
    if (sky->GetTime() > 3.1f && sky->GetTime() < 3.4f) ++inside;
  }
  EXPECT_GT(inside, 10);
}

TEST_F(SkyDomeClock, AColourCopyThatFailsKeepsThePassForTheNextFrame) {
  MakeSky(12.0f, 0.5f);
  IDirect3DVertexBuffer8* dome = sky->GetDomeBuffer();
  BYTE* held = nullptr;
  ASSERT_EQ(dome->Lock(0, 0, &held, 0), D3D_OK);  // the hand-over cannot lock it now
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (sky->Update(scene.get())) ASSERT_LT(std::chrono::steady_clock::now(), until);
  EXPECT_FALSE(sky->Update(scene.get()));
  EXPECT_EQ(sky->GetPassCount(), 0u);
  EXPECT_FLOAT_EQ(sky->GetTime(), 12.0f);
  dome->Unlock();
  EXPECT_TRUE(sky->Update(scene.get()));
  EXPECT_EQ(sky->GetPassCount(), 1u);
  EXPECT_FLOAT_EQ(sky->GetTime(), 12.5f);
}

TEST_F(SkyDomeClock, AHiddenSkyKeepsItsClockAndLightButCopiesNoColours) {
  MakeSky(12.0f, 0.5f);
  sky->SetRenderable(false);
  ASSERT_TRUE(WaitForPasses(1));
  EXPECT_FLOAT_EQ(sky->GetTime(), 12.5f);
  EXPECT_GT(sky->GetSunLight().Diffuse.g, 0.0f);
  std::vector<D3DCOLOR> colours = DomeColours();
  ASSERT_EQ(colours.size(), 2176u);
  EXPECT_EQ(std::count(colours.begin(), colours.end(), 0u), 2176);
  sky->SetRenderable(true);
  sky->SetTime(12.0f);
  ASSERT_TRUE(WaitForPasses(2));
  colours = DomeColours();
  EXPECT_EQ(std::count(colours.begin(), colours.end(), 0u), 0);
}

TEST_F(SkyDomeClock, ADeviceResetAndALevelSwitchDuringAPassStillHandOverOnePass) {
  MakeSky(12.0f, 0.5f);
  ASSERT_TRUE(WaitForPasses(1));
  sky->SetTime(18.0f);
  sky->Update(scene.get());
  ASSERT_TRUE(scene->ReleaseAll());
  ASSERT_TRUE(scene->CreateDeviceObjectsAll());
  ASSERT_TRUE(scene->LoadEmptyLevel("second"));
  ASSERT_TRUE(scene->SwitchLevel("second"));
  ASSERT_TRUE(WaitForPasses(2));
  for (int frame = 0; frame < 50; ++frame) ASSERT_TRUE(sky->Update(scene.get()));
  EXPECT_EQ(sky->GetPassCount(), 2u);
  EXPECT_FLOAT_EQ(sky->GetTime(), 18.5f);
  std::vector<D3DCOLOR> colours = DomeColours();
  EXPECT_EQ(std::count(colours.begin(), colours.end(), 0u), 0);
}

// A pass paced over a minute: a scene that waited for it would take that minute to end, however
// busy the machine.
TEST_F(SkyDomeClock, TheSceneEndsPromptlyWhileAPassRuns) {
  MakeSky(12.0f, 0.5f);
  win32::UseSteadyClock();
  ASSERT_TRUE(WaitForPasses(1));
  sky->SetPassBudget(60000);
  sky->SetTime(6.0f);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto asked = std::chrono::steady_clock::now();
  scene.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(20));
}

}  // namespace
