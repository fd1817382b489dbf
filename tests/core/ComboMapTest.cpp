#include <gtest/gtest.h>

#include <string>

#include "core/CComboMap.h"
#include "platform/win32/Timers.h"
#include "platform/win32/VirtualKeys.h"

namespace {

constexpr int32_t kPressed = CComboMap::kQueryPressed;
constexpr int32_t kDouble = CComboMap::kQueryDouble;
constexpr int32_t kReleased = CComboMap::kQueryReleased;
constexpr int32_t kHeld = CComboMap::kQueryHeld;

class ComboMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::UseManualClock();
    AddDefaultCombos(combos);
    // Far from the bindings' creation time, so that the first press is a plain one.
    Wait(1000);
  }
  void TearDown() override { win32::UseSteadyClock(); }

  static void Wait(int milliseconds) { win32::AdvanceClock(static_cast<uint64_t>(milliseconds) * 1000); }
  // "P", "D", "R" or "-" for the state of the action, with "+" while held.
  std::string Status(char action) const {
    std::string status = combos.ComboDown(action | kPressed)    ? "P"
                         : combos.ComboDown(action | kDouble)   ? "D"
                         : combos.ComboDown(action | kReleased) ? "R"
                                                                : "-";
    return status + (combos.ComboDown(action | kHeld) ? "+" : "");
  }

  CComboMap combos;
};

TEST_F(ComboMapTest, StatesFollowAKeySequenceAcrossFrames) {
  struct Step {
    bool press;
    int32_t key;
    int waitAfter;
    const char* status;
  } steps[] = {
      {true, 'W', 30, "P+"},    {true, 'W', 30, "P+"},     // auto-repeat while held
      {false, 'W', 80, "R"},    {true, 'W', 10, "D+"},     // pressed again 80 ms after the release
      {false, 'W', 500, "D"},   {true, VK_UP, 200, "P+"},  // the alternative key drives the same entry
      {false, VK_UP, 150, "R"}, {true, 'W', 0, "P+"},
  };
  for (const Step& step : steps) {
    if (step.press) {
      combos.PressKey(step.key);
    } else {
      combos.ReleaseKey(step.key);
    }
    EXPECT_EQ(Status('U'), step.status) << step.key;
    Wait(step.waitAfter);
  }
  EXPECT_EQ(Status('D'), "-");
}

TEST_F(ComboMapTest, HoldingSpaceStaysPressedUntilReleased) {
  for (int i = 0; i < 10; ++i) {
    combos.OnKeyDown(VK_SPACE, 1, 57, false);
    Wait(33);
    EXPECT_EQ(Status('O'), "P+");
  }
  combos.OnKeyUp(VK_SPACE, 1, 57, false);
  EXPECT_EQ(Status('O'), "R");
  // The held query answers for the key even while the state says released.
  combos.PressKey(VK_SPACE);
  combos.ResetStates(CComboMap::kResetAll);
  EXPECT_EQ(Status('O'), "-+");
}

TEST_F(ComboMapTest, RebindingKeepsTheAlternativeKey) {
  combos.SetCombo('Q', 'U', CComboMap::kNoKey);
  combos.PressKey('W');
  EXPECT_EQ(Status('U'), "-");
  combos.PressKey('Q');
  EXPECT_EQ(Status('U'), "P+");
  Wait(500);
  combos.ReleaseKey(VK_UP);
  EXPECT_EQ(Status('U'), "R");
  combos.SetCombo('Z', 'U', VK_NUMPAD0);
  Wait(500);
  combos.PressKey(VK_NUMPAD0);
  EXPECT_EQ(Status('U'), "P+");
}

TEST_F(ComboMapTest, OnlyTheFirstEntryOfAKeyFollowsIt) {
  combos.AddCombo('W', 'X', CComboMap::kNoKey);
  combos.PressKey('W');
  EXPECT_EQ(Status('U'), "P+");
  EXPECT_EQ(Status('X'), "-");
  EXPECT_FALSE(combos.ComboDown('?' | kHeld));
  EXPECT_FALSE(combos.ComboDown('?'));
  EXPECT_TRUE(combos.ComboDown('X'));  // state none
}

TEST_F(ComboMapTest, ResetMasks) {
  combos.PressKey('W');
  combos.PressKey('S');
  combos.ReleaseKey('S');
  combos.ResetStates(CComboMap::kReleased);
  EXPECT_EQ(Status('U'), "P+");
  EXPECT_EQ(Status('D'), "-");
  combos.ResetStates(CComboMap::kResetHeld);
  EXPECT_EQ(Status('U'), "P");
}

TEST_F(ComboMapTest, DefaultBindings) {
  const std::pair<int32_t, char> bindings[] = {
      {'W', 'U'},        {VK_UP, 'U'},     {'S', 'D'},       {VK_DOWN, 'D'},   {'A', 'L'},    {VK_LEFT, 'L'},
      {'D', 'R'},        {VK_RIGHT, 'R'},  {VK_SPACE, 'O'},  {VK_RETURN, 'A'}, {VK_ESCAPE, '~'},
      {'C', 'K'},        {'V', 'G'},       {VK_PRIOR, '-'},  {VK_NEXT, '+'},   {'T', 'T'},    {'M', 'M'},
      {'E', 'E'},        {'I', 'I'},       {'H', 'H'},       {'B', 'B'},       {VK_CONTROL, 'S'},
  };
  EXPECT_EQ(combos.GetEntries().size(), 18u);
  for (const auto& [key, action] : bindings) {
    combos.PressKey(key);
    EXPECT_TRUE(combos.ComboDown(action | kHeld)) << key;
    combos.ReleaseKey(key);
    EXPECT_FALSE(combos.ComboDown(action | kHeld)) << key;
  }
}

}  // namespace
