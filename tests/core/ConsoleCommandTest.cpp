#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "ConsoleTestUtil.h"
#include "platform/win32/MessageQueue.h"

namespace {

class ConsoleCommandTest : public ConsoleSceneTest {
 protected:
  void Typed(const char* line) { console->Execute(line, false, scene.get()); }
  void FromCode(const char* line) { console->Execute(line, true, scene.get()); }
  // The log lines added since the last call.
  std::vector<std::string> NewLog() {
    std::vector<std::string> lines = logLines(*console);
    std::vector<std::string> added(lines.begin() + static_cast<long>(seen), lines.end());
    seen = lines.size();
    return added;
  }

  size_t seen = 0;
};

TEST_F(ConsoleCommandTest, EveryReceiverGetsTheWordsInOrder) {
  ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
  ASSERT_TRUE(scene->SwitchLevel("arena"));
  CLevel* level = scene->GetLevel();
  std::vector<std::string> received;
  CommandRecorder first(&received, "first"), second(&received, "second");
  level->SetWater(std::make_unique<WaterRecorder>(&received, "water"));
  scene->AddObjectToLevel(&first, level, false);
  scene->AddObjectToLevel(&second, level, false);
  level->ProcessPendingObjects(scene.get());

  FromCode("anything else");
  EXPECT_EQ(received.back(), "second (code): anything else");
  received.clear();
  scene->received.clear();
  Typed("  set \t level   foo  ");
  EXPECT_EQ(scene->received, std::vector<std::string>{"scene: set level foo"});
  EXPECT_EQ(received, (std::vector<std::string>{"water: set level foo", "first: set level foo",
                                                 "second: set level foo"}));
  scene->RemoveObjectFromLevel(&first, level, 0);
  scene->RemoveObjectFromLevel(&second, level, 0);
  level->ProcessPendingObjects(scene.get());
}

// Sends a line of its own when its level is entered, as a level's start does.
class ArrivalRecorder : public CommandRecorder {
 public:
  using CommandRecorder::CommandRecorder;
  void OnSwitchLevel(qorScene* scene, bool entering) override {
    if (entering) scene->GetConsole()->Execute("arrived", true, scene);
  }
};

TEST_F(ConsoleCommandTest, LinesAfterASetLevelReachTheLevelItEnters) {
  std::vector<std::string> received;
  CommandRecorder inOne(&received, "one");
  ArrivalRecorder inTwo(&received, "two");
  ASSERT_TRUE(scene->LoadEmptyLevel("one"));
  ASSERT_TRUE(scene->LoadEmptyLevel("two"));
  for (auto [object, name] : {std::pair<CSceneObject*, const char*>{&inOne, "one"}, {&inTwo, "two"}}) {
    scene->AddObjectToLevel(object, scene->FindLevel(name), false);
    scene->FindLevel(name)->ProcessPendingObjects(scene.get());
  }
  ASSERT_TRUE(scene->SwitchLevel("one"));
  {
    std::ofstream file("autoexec.cfg");
    file << "set level two\nfirst\n;a comment\nset level one\nsecond\n";
  }
  console->ExecFile("autoexec.cfg", false, scene.get());
  EXPECT_EQ(received, std::vector<std::string>{"one: set level two"});
  EXPECT_EQ(scene->GetLevel(), scene->FindLevel("one"));

  // The level's own start line comes first, then the held lines in their order, up to the next
  // "set level", whose followers wait for that switch.
  received.clear();
  scene->ProcessLevelRequests();
  EXPECT_EQ(scene->GetLevel(), scene->FindLevel("two"));
  EXPECT_EQ(received, (std::vector<std::string>{"two (code): arrived", "two: first", "two: set level one"}));
  received.clear();
  scene->ProcessLevelRequests();
  EXPECT_EQ(scene->GetLevel(), scene->FindLevel("one"));
  EXPECT_EQ(received, std::vector<std::string>{"one: second"});
  EXPECT_EQ(console->GetHistory(), (std::deque<std::string>{"second", "set level one", "first", "set level two"}));

  // Without a pending switch nothing waits.
  received.clear();
  Typed("third");
  EXPECT_EQ(received, std::vector<std::string>{"one: third"});
  for (auto [object, name] : {std::pair<CSceneObject*, const char*>{&inOne, "one"}, {&inTwo, "two"}}) {
    scene->RemoveObjectFromLevel(object, scene->FindLevel(name), 0);
    scene->FindLevel(name)->ProcessPendingObjects(scene.get());
  }
}

TEST_F(ConsoleCommandTest, CommentsAndBlankLinesDoNothing) {
  for (const char* line : {"", "    ", "\t\r\n", ";comment", "  ;x y", ";"}) {
    Typed(line);
    FromCode(line);
  }
  EXPECT_TRUE(scene->received.empty());
  EXPECT_TRUE(console->GetHistory().empty());
  EXPECT_TRUE(NewLog().empty());
}

TEST_F(ConsoleCommandTest, TypedLinesEnterTheHistoryOnceAndAreNotEchoed) {
  Typed("foo bar");
  Typed("foo bar");
  Typed("foo  bar");
  Typed("baz");
  EXPECT_EQ(console->GetHistory(), (std::deque<std::string>{"baz", "foo  bar", "foo bar"}));
  EXPECT_TRUE(NewLog().empty());
}

TEST_F(ConsoleCommandTest, CodeLinesAreEchoedUnlessSilenced) {
  FromCode("hello  world");
  EXPECT_EQ(NewLog(), std::vector<std::string>{"hello  world"});
  FromCode("@@console twidth  58");
  FromCode("@console theight 12");
  EXPECT_TRUE(NewLog().empty());
  EXPECT_EQ(console->GetTextHeight(), 12);
  EXPECT_EQ(scene->received.back(), "scene (code): console theight 12");
  // Only the silencer is dropped; what follows it still runs.
  FromCode("@ console");
  EXPECT_EQ(NewLog(), std::vector<std::string>{"Console On-Line!"});
  scene->received.clear();
  FromCode("@@@");
  FromCode("@");
  EXPECT_TRUE(scene->received.empty());
  EXPECT_TRUE(NewLog().empty());
  EXPECT_TRUE(console->GetHistory().empty());
}

TEST_F(ConsoleCommandTest, TextIsNeverTakenAsAFormat) {
  FromCode("100%s%n%d done");
  EXPECT_EQ(NewLog(), std::vector<std::string>{"100%s%n%d done"});
  scene->SetSetting("Name%s", "%n%s");
  Typed("Name%s");
  EXPECT_EQ(NewLog(), std::vector<std::string>{"  Name%s = %n%s"});
}

TEST_F(ConsoleCommandTest, ConsoleSizes) {
  struct Case {
    bool fromCode;
    const char* line;
    std::vector<std::string> log;
    int width, height, consoleHeight;
  } cases[] = {
      {false, "console twidth 40", {"Access denied"}, 58, 30, 20},
      {false, "console twidth", {"Text width = 58"}, 58, 30, 20},
      {true, "console twidth 9", {"console twidth 9", "Err: Too low!"}, 58, 30, 20},
      {true, "console twidth abc", {"console twidth abc", "Err: Too low!"}, 58, 30, 20},
      {true, "console twidth 301", {"console twidth 301", "Err: Too high!"}, 58, 30, 20},
      {true, "@console twidth 300", {}, 300, 30, 20},
      {true, "@console twidth 10", {}, 10, 30, 20},
      {true, "@console theight 25", {}, 10, 25, 20},
      {true, "@console theight 12", {}, 10, 12, 12},
      {true, "@console cheight 13", {"Err: Too high!"}, 10, 12, 12},
      {true, "@console cheight -1", {"Err: Too low!"}, 10, 12, 12},
      {true, "@console cheight 0", {}, 10, 12, 0},
      {true, "@console theight 30", {}, 10, 30, 0},
      {true, "@console cheight 30", {}, 10, 30, 30},
      {false, "console cheight", {"Console height = 30"}, 10, 30, 30},
      {false, "console theight 20", {"Access denied"}, 10, 30, 30},
      {false, "console other 5", {}, 10, 30, 30},
      {false, "console", {"Console On-Line!"}, 10, 30, 30},
  };
  for (const Case& c : cases) {
    console->Execute(c.line, c.fromCode, scene.get());
    EXPECT_EQ(NewLog(), c.log) << c.line;
    EXPECT_EQ(console->GetTextWidth(), c.width) << c.line;
    EXPECT_EQ(console->GetTextHeight(), c.height) << c.line;
    EXPECT_EQ(console->GetConsoleHeight(), c.consoleHeight) << c.line;
  }
}

TEST_F(ConsoleCommandTest, SettingNamesShowAndSetButNeverCreate) {
  scene->SetSetting("ScreenWidth", "800");
  Typed("ScreenWidth");
  EXPECT_EQ(NewLog(), std::vector<std::string>{"  ScreenWidth = 800"});
  Typed("ScreenWidth 1024 extra");
  EXPECT_TRUE(NewLog().empty());
  EXPECT_EQ(scene->GetSetting("ScreenWidth"), "1024");
  Typed("screenwidth 5");
  Typed("Missing 5");
  EXPECT_TRUE(NewLog().empty());
  EXPECT_EQ(scene->GetSetting("screenwidth"), "");
  EXPECT_EQ(scene->GetSetting("Missing"), "");
  // A built-in word is never read as a setting.
  scene->SetSetting("console", "x");
  Typed("console");
  EXPECT_EQ(NewLog(), std::vector<std::string>{"Console On-Line!"});
}

TEST_F(ConsoleCommandTest, LevelCommands) {
  struct Case {
    const char* line;
    std::vector<std::string> log;
  } errors[] = {
      {"load", {"Err: Need parameter!"}},        {"load empty", {"Err: Need parameter!"}},
      {"load empty level", {"Err: Need parameter!"}}, {"load other x y", {}},
      {"load empty other x", {}},               {"kill", {"Err: Need parameter!"}},
      {"kill level", {}},                       {"kill other", {}},
      {"set", {"Err: Need parameter!"}},         {"set level", {"Err: Need parameter!"}},
      {"set other", {}},
  };
  for (const Case& c : errors) {
    Typed(c.line);
    EXPECT_EQ(NewLog(), c.log) << c.line;
  }
  EXPECT_TRUE(scene->GetLevels().empty());

  Typed("load empty level levels\\arena.lvl");
  ASSERT_NE(scene->FindLevel("levels\\arena.lvl"), nullptr);
  EXPECT_EQ(console->GetConsoleHeight(), 18);
  NewLog();
  Typed("set level levels\\arena.lvl");
  EXPECT_EQ(scene->GetLevel(), nullptr);
  scene->ProcessLevelRequests();
  ASSERT_NE(scene->GetLevel(), nullptr);
  // Without a name, the current level by its base name.
  Typed("kill level");
  scene->ProcessLevelRequests();
  EXPECT_NE(scene->FindLevel("levels\\arena.lvl"), nullptr);
  Typed("load empty level arena");
  Typed("kill level");
  scene->ProcessLevelRequests();
  EXPECT_EQ(scene->FindLevel("arena"), nullptr);
  Typed("load empty level b");
  Typed("kill level b");
  scene->ProcessLevelRequests();
  EXPECT_EQ(scene->FindLevel("b"), nullptr);
}

TEST_F(ConsoleCommandTest, FlyFrustumAndExit) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"fly", {"Free fly enabled"}},     {"fly", {"Free fly disabled"}},
      {"frustum", {"Frustum unlocked."}}, {"frustum lock", {}},
      {"frustum", {"Frustum locked."}},  {"frustum sideways", {"Unknown option!"}},
      {"frustum unlock", {}},            {"frustum", {"Frustum unlocked."}},
  };
  for (const auto& [line, log] : cases) {
    Typed(line);
    EXPECT_EQ(NewLog(), log) << line;
  }
  MSG message{};
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  Typed("exit");
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(ConsoleCommandTest, CommandFilesRunAsTypedLines) {
  std::string longLine = "console " + std::string(292, 'x');
  WriteFile("autoexec.cfg", "console twidth 40\r\n\r\n; note\nconsole\n" + longLine + "\nconsole\n");
  console->ExecFile("autoexec.cfg", false, scene.get());
  EXPECT_EQ(NewLog(), (std::vector<std::string>{"Access denied", "Console On-Line!"}));
  EXPECT_EQ(console->GetHistory(),
            (std::deque<std::string>{longLine.substr(0, 255), "console", "console twidth 40"}));
  // A file without a final line break runs its last line too.
  WriteFile("last.cfg", "console");
  console->ExecFile("last.cfg", true, scene.get());
  EXPECT_EQ(NewLog(), (std::vector<std::string>{"console", "Console On-Line!"}));
  console->ExecFile("Missing.cfg", false, scene.get());
  EXPECT_EQ(NewLog(), std::vector<std::string>{"File [Missing.cfg] not found"});
}

TEST_F(ConsoleCommandTest, EachExecutedLineRaisesTheTimeout) {
  console->SetNumber("timeout", 0.0f);
  Typed("unknown");
  EXPECT_FLOAT_EQ(console->GetTimeout(), 1.0f);
  Typed(";comment");
  EXPECT_FLOAT_EQ(console->GetTimeout(), 2.0f);
  Typed("unknown");
  Typed("unknown");
  EXPECT_FLOAT_EQ(console->GetTimeout(), 3.0f);
}

}  // namespace
