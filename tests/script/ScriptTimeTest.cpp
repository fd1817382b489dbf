// The time a level script may take: an error handler is bound like any other code, the events
// of one frame share a bound, and time is the clock's, whatever the script makes the engine do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "../render/ModelFixture.h"
#include "ScriptTestUtil.h"
#include "script/EngineCall.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

class ScriptTimeTest : public ScriptArenaTest {
 protected:
  void SetUp() override {
    ScriptArenaTest::SetUp();
    PMModel square;
    AddSquare(square, -10, -10, 10, 10, 0);
    square.materials = {MakePMMaterial("stone", false)};
    WriteModel("models\\square", square);
  }
  void Run(const std::string& lines) { ASSERT_EQ(Lua(lines), kScriptOk) << lines; }
  void Frame() {
    scene->Update(scene.get());
    scene->RenderFrame();
    scene->ProcessLevelRequests();
  }
  // Lines of the log since the last look that tell of a stop.
  std::vector<std::string> StopLines() {
    std::vector<std::string> stops;
    for (const std::string& line : NewLog())
      if (line.find(": stopped") != std::string::npos) stops.push_back(line);
    return stops;
  }
};

const std::string kAfterFrame = "stopped, the frame's scripts still running after " +
                                std::to_string(static_cast<int>(CScriptSystem::kSecondsPerFrame * 1000)) + " ms";
const std::string kAfterRun =
    "stopped, still running after " + std::to_string(static_cast<int>(CScriptSystem::kSecondsPerRun)) + " seconds";

TEST_F(ScriptTimeTest, AnErrorHandlerThatNeverReturnsIsStoppedLikeAnyOtherCode) {
  // The handler of the error the stop raises loops too.
  Run("function gui_Update() xpcall(function() error('x') end, function() while true do end end) after = 1 end");
  Frame();
  EXPECT_THAT(StopLines(), Contains("gui_Update: " + kAfterFrame));
  EXPECT_EQ(GlobalText("after"), "nil");
  Run("function gui_Update() xpcall(function() while true do end end, function() while true do end end) end");
  Frame();
  EXPECT_THAT(StopLines(), Contains("gui_Update: " + kAfterFrame));
  Frame();
  EXPECT_THAT(StopLines(), ::testing::IsEmpty());

  // What xpcall gives is Lua's.
  Run("a1, a2, a3 = xpcall(function() return 1, 2 end, print) "
      "b1, b2 = xpcall(function() error('x', 0) end, function(m) return 'handled ' .. m end) "
      "c1, c2 = xpcall(function() error('x') end, function() error('again') end) "
      "d1, d2 = pcall(xpcall, function() end)");
  EXPECT_EQ(GlobalText("a1") + GlobalText("a2") + GlobalText("a3"), "true12");
  EXPECT_EQ(GlobalText("b1") + " " + GlobalText("b2"), "false handled x");
  EXPECT_EQ(GlobalText("c1") + " " + GlobalText("c2"), "false error in error handling");
  EXPECT_EQ(GlobalText("d1"), "false");
}

TEST_F(ScriptTimeTest, WhatKeepsTheFramesOverTheirBoundIsStopped) {
  // Each frame a cheap Render makes an object whose own Render never returns.
  Run("made = 0 "
      "function maker_Render() made = made + 1 local name = 'forever' .. made "
      "  _G[name .. '_Render'] = function() while true do end end "
      "  SetUpdateFunction(InsertObject('models\\\\square'), name) end "
      "SetUpdateFunction(InsertObject('models\\\\square'), 'maker')");
  std::vector<std::string> stops;
  const std::string makerStopped = "maker_Render: stopped, raised in " + std::to_string(CScriptSystem::kFramesOverBound) +
                                   " frames in a row whose scripts ran past " +
                                   std::to_string(static_cast<int>(CScriptSystem::kSecondsPerFrame * 1000)) + " ms";
  for (int frame = 0; frame < 3 * CScriptSystem::kFramesOverBound; ++frame) {
    Frame();
    for (const std::string& line : StopLines()) stops.push_back(line);
    if (!stops.empty() && stops.back() == makerStopped) break;
  }
  ASSERT_THAT(stops, Contains(makerStopped));
  // Every endless Render was stopped at the frame's bound, none at a run's.
  for (const std::string& line : stops)
    if (line != makerStopped) EXPECT_THAT(line, HasSubstr(": " + kAfterFrame));
  const float made = Global("made");
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_EQ(Global("made"), made);
  EXPECT_THAT(StopLines(), ::testing::IsEmpty());
}

TEST_F(ScriptTimeTest, AnEventAfterTheFramesShareIsSpentStillRunsShortly) {
  Run("function Forever() while true do end end "
      "function Honest() local t = 0 for i = 1, 100 do t = t + GetTime() + NumObjects() end honest = true end");
  host->Update(scene.get());
  EXPECT_FALSE(host->CallEvent("Forever"));
  EXPECT_THAT(NewLog(), Contains("Forever: " + kAfterFrame));
  EXPECT_TRUE(host->CallEvent("Honest"));
  EXPECT_EQ(GlobalText("honest"), "true");
  // What runs long after it is stopped again; the next frame has its whole share.
  Run("function AlsoForever() while true do end end");
  EXPECT_FALSE(host->CallEvent("AlsoForever"));
  EXPECT_THAT(NewLog(), Contains("AlsoForever: " + kAfterFrame));
  host->Update(scene.get());
  EXPECT_TRUE(host->CallEvent("Honest"));
}

// An engine function that waits, as for work of another thread: the main thread's processor
// stays idle, and a thousand calls take far longer than a frame's bound.
void Nap(EngineCall& call) {
  static Clock::time_point first;
  if (call.Given(1)) first = Clock::now();
  // Far past any bound: the run was not stopped.
  if (Clock::now() - first > std::chrono::seconds(60)) luaL_error(call.GetState(), "never stopped");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

const EngineFunction kNap{"Nap", Nap, {Opt(0)}};

TEST_F(ScriptTimeTest, TimeSpentWaitingOnTheEngineCounts) {
  RegisterEngineFunction(host->GetState(), kNap);
  WriteFile("scripts/nap.lua", "Nap(1) while true do Nap() end");
  Typed("run scripts\\nap.lua");
  EXPECT_THAT(StopLines(), Contains("scripts\\nap.lua: " + kAfterRun));
  EXPECT_THAT(host->GetLastError(), ::testing::Not(HasSubstr("never stopped")));

  // Stopped at the first look at the clock after the bound: after the call that crossed it.
  Run("function gui_Update() Nap(1) while true do Nap() end end");
  const Clock::time_point start = Clock::now();
  Frame();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_THAT(StopLines(), Contains("gui_Update: " + kAfterFrame));
  EXPECT_LT(seconds, CScriptSystem::kSecondsPerFrame + 3.0);
}

}  // namespace
