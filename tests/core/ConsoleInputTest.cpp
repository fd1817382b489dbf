/*
 * Drives the console's edit line through OnChar for characters and OnKeyDownEdit for virtual keys,
 * then reads the result back from the console. The fixture starts each test with an open console
 * on a recording scene in a fresh working directory. The edit line sits at the front of the
 * console's lines with the log behind it, so one container shows both what is being typed and what
 * has been run.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/CConsole.h"
#include "ConsoleTestUtil.h"
#include "platform/win32/InputState.h"
#include "platform/win32/VirtualKeys.h"

namespace {

class ConsoleInputTest : public ConsoleSceneTest {
 protected:
  void SetUp() override {
    ConsoleSceneTest::SetUp();
    console->Show(true);
  }

  // Sends each character with a repeat count of 1; a carriage return in the text submits the line.
  // The cast keeps bytes above 127 from turning negative.
  void Type(const std::string& text) {
    for (char c : text) console->OnChar(static_cast<unsigned char>(c), 1, scene.get());
  }
  void Key(int32_t virtualKey) { console->OnKeyDownEdit(virtualKey, scene.get()); }
  const std::string& EditLine() const { return console->GetLines().front(); }
};

TEST_F(ConsoleInputTest, EnterRunsTheLineAndLeavesItInTheLog) {
  Type("console\r");
  EXPECT_EQ(EditLine(), "");
  EXPECT_EQ(logLines(*console), (std::vector<std::string>{"console", "Console On-Line!"}));
  EXPECT_EQ(scene->received, std::vector<std::string>{"scene: console"});
  EXPECT_EQ(console->GetHistory(), std::deque<std::string>{"console"});
}

TEST_F(ConsoleInputTest, TypingKeepsPrintableCharactersOnly) {
  // The second argument is the repeat count: 3 puts in three x, 0 puts in no y.
  console->OnChar('x', 3, scene.get());
  console->OnChar('y', 0, scene.get());
  Type("`~}\x7f\x01 ");
  EXPECT_EQ(EditLine(), "xxx} ");
  // Messages arriving meanwhile leave the edit line at the front.
  LogMessage(console, "news\nmore");
  EXPECT_EQ(EditLine(), "xxx} ");
  EXPECT_EQ(logLines(*console), (std::vector<std::string>{"news", "more"}));
}

// The steps share one console, so each starts from the state the last one left. Cursor -1 stands
// for the end of the line, other values for the index where text goes in. Left twice on "abc"
// gives 2, then 1; Delete there takes the b, and Right on "ac" reaches the end, reported as -1 and
// not 2.
TEST_F(ConsoleInputTest, CursorEditing) {
  struct Step {
    int32_t key;  // 0: type the text
    const char* text;
    const char* line;
    int cursor;
  } steps[] = {
      {0, "abc", "abc", -1},     {VK_LEFT, "", "abc", 2},  {VK_LEFT, "", "abc", 1},
      {VK_DELETE, "", "ac", 1},  {VK_RIGHT, "", "ac", -1}, {VK_DELETE, "", "ac", -1},
      {VK_LEFT, "", "ac", 1},    {VK_LEFT, "", "ac", 0},   {VK_LEFT, "", "ac", 0},
      {0, "x", "xac", 1},        {VK_BACK, "", "ac", 0},   {VK_BACK, "", "ac", 0},
      {VK_RIGHT, "", "ac", 1},   {VK_RIGHT, "", "ac", -1}, {VK_BACK, "", "a", -1},
      {VK_LEFT, "", "a", 0},     {VK_DELETE, "", "", -1},  {VK_BACK, "", "", -1},
      {0, "hello", "hello", -1}, {VK_ESCAPE, "", "", -1},
  };
  for (const Step& step : steps) {
    if (step.key) {
      Key(step.key);
    } else {
      Type(step.text);
    }
    EXPECT_EQ(EditLine(), step.line) << step.key << " " << step.text;
    EXPECT_EQ(console->GetCursor(), step.cursor) << step.key << " " << step.text;
  }
  EXPECT_TRUE(console->IsOpen());
}

TEST_F(ConsoleInputTest, HistoryBrowsesFromTheNewestAndStopsAtTheEnds) {
  Key(VK_UP);
  EXPECT_EQ(EditLine(), "");
  for (const char* line : {"one", "two", "three"}) Type(std::string(line) + "\r");
  const std::pair<int32_t, const char*> steps[] = {
      {VK_UP, "three"}, {VK_UP, "two"},   {VK_UP, "one"},    {VK_UP, "one"},
      {VK_DOWN, "two"}, {VK_DOWN, "three"}, {VK_DOWN, "three"}, {VK_UP, "two"},
  };
  for (const auto& [key, line] : steps) {
    Key(key);
    EXPECT_EQ(EditLine(), line);
  }
  // Escape also ends the browsing: the last step stood on "two", so otherwise Up would go on to
  // "one".
  Key(VK_ESCAPE);
  Key(VK_UP);
  EXPECT_EQ(EditLine(), "three");
  Key(VK_LEFT);
  Key(VK_UP);
  EXPECT_EQ(console->GetCursor(), -1);
}

TEST_F(ConsoleInputTest, TabCompletesSettingNames) {
  scene->SetSetting("ScreenWidth", "800");
  scene->SetSetting("ScreenHeight", "600");
  scene->SetSetting("Gamma", "1");
  Type("scr");
  Key(VK_TAB);
  EXPECT_EQ(EditLine(), "scr");
  std::vector<std::string> log = logLines(*console);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "Matches:");
  EXPECT_EQ((std::set<std::string>{log[1], log[2]}), (std::set<std::string>{"  ScreenWidth", "  ScreenHeight"}));
  // The line becomes "screenw", which one setting matches; completing it also takes over the
  // setting's own capitals.
  Type("eenw");
  Key(VK_TAB);
  EXPECT_EQ(EditLine(), "ScreenWidth");
  Type("x");
  Key(VK_TAB);
  EXPECT_EQ(EditLine(), "ScreenWidthx");
  EXPECT_EQ(logLines(*console).size(), 3u);
}

TEST_F(ConsoleInputTest, BackquoteOpensOnlyWithCtrlAndClosesAlone) {
  console->Show(false);
  Key(VK_OEM_3);
  EXPECT_FALSE(console->IsOpen());
  scene->SetSetting("ShowConsole", "1");
  Key(VK_OEM_3);
  EXPECT_FALSE(console->IsOpen());
  KeySnapshot ctrl;
  ctrl[VK_CONTROL] = true;
  TakeMessageKeys(ctrl);  // the key's message came with Ctrl held
  Key(VK_OEM_3);
  // Clears the snapshot so that the next backquote arrives without Ctrl, which closing does not
  // need.
  TakeMessageKeys({});
  EXPECT_TRUE(console->IsOpen());
  Key(VK_OEM_3);
  EXPECT_FALSE(console->IsOpen());
}

TEST_F(ConsoleInputTest, AClosedConsoleTakesNoTyping) {
  console->Show(false);
  Type("ab\r");
  Key(VK_BACK);
  Key(VK_UP);
  EXPECT_EQ(EditLine(), "");
  EXPECT_TRUE(scene->received.empty());
}

}  // namespace
