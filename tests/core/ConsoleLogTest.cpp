/*
 * Checks the console without a scene or a device: how messages become log lines, how lines become
 * display rows, how the panel slides and what keys are called. Each test builds its own CConsole,
 * so log, timeout and key names start afresh. logLines gives the log oldest first and leaves out
 * the edit line, which GetLines includes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CConsole.h"
#include "ConsoleTestUtil.h"

// A carriage return and a line feed each end a line, so the pair leaves an empty line between "a"
// and "b", while a line feed at the very end adds none. A tab becomes four spaces; ~ and control
// characters are dropped.
TEST(ConsoleLog, EachMessageEndsItsLine) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"abc", {"abc"}},
      {"abc\n", {"abc"}},
      {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\nb", {"a", "", "b"}},
      {"\tx~\x7f\x01y", {"    xy"}},
  };
  for (const Case& c : cases) {
    CConsole console;
    LogMessage(&console, "%s", c.text);
    EXPECT_EQ(logLines(console), c.lines) << c.text;
  }
}

TEST(ConsoleLog, EmptyMessageAddsNoLineButRaisesTimeout) {
  CConsole console;
  LogMessage(&console, "%s", "");
  // The one line is the edit line.
  EXPECT_EQ(console.GetLines().size(), 1u);
  EXPECT_FLOAT_EQ(console.GetTimeout(), 1.0f);
  for (int i = 0; i < 5; ++i) LogMessage(&console, "x");
  // Six messages have arrived by now, yet the timeout stops at 3.
  EXPECT_FLOAT_EQ(console.GetTimeout(), 3.0f);
}

TEST(ConsoleLog, FormatTextIsTakenLiterallyAsAnArgument) {
  CConsole console;
  LogMessage(&console, "%s", "100%s%n done");
  EXPECT_EQ(logLines(console), std::vector<std::string>{"100%s%n done"});
}

TEST(ConsoleLog, OverlongOutputIsCutAt8191Characters) {
  CConsole console;
  std::string huge(10000, 'a');
  LogMessage(&console, "%s", huge.c_str());
  ASSERT_EQ(logLines(console).size(), 1u);
  EXPECT_EQ(logLines(console)[0].size(), 8191u);
}

// A row holds 56 characters of text. A # marks the first piece of a line, a ] each continuation,
// and a blank follows the last piece: 56 b and a c give the b row with "]c " below it. When only
// five rows are asked for, the oldest line loses its first piece.
TEST(ConsoleDisplay, LongLinesWrapIntoRowsFromTheBottomUp) {
  CConsole console;
  console.NewEditLine(false);
  std::string fits(56, 'a'), wraps = std::string(56, 'b') + "c";
  std::string twoFull = std::string(56, 'd') + std::string(55, 'e');
  LogMessage(&console, "%s", twoFull.c_str());
  LogMessage(&console, "%s", fits.c_str());
  LogMessage(&console, "%s", wraps.c_str());
  // Row 0 is the lowest: the edit line, then the newest log line's last piece.
  const std::vector<std::string> rows = {
      "> ",       "]c ",      "#" + std::string(56, 'b'), "#" + fits + " ", "]" + std::string(55, 'e') + " ",
      "#" + std::string(56, 'd'),
  };
  EXPECT_EQ(console.BuildDisplayRows(20), rows);
  EXPECT_EQ(console.BuildDisplayRows(5), std::vector<std::string>(rows.begin(), rows.begin() + 5));
  EXPECT_EQ(rows[3].size(), 58u);
}

TEST(ConsoleDisplay, ThePanelSlidesTwentyFramesEachWay) {
  CConsole console;
  console.Show(true);
  for (int frame = 1; frame <= 20; ++frame) {
    // Checked before Render, so frame 20 sees the slide after 19 steps, still short of the end.
    EXPECT_LT(console.GetSlide(), 1.0f) << frame;
    console.Render(nullptr, nullptr);
  }
  EXPECT_GE(console.GetSlide(), 1.0f);
  console.Show(false);
  for (int frame = 1; frame <= 20; ++frame) {
    EXPECT_GT(console.GetSlide(), 0.0f) << frame;
    console.Render(nullptr, nullptr);
  }
  EXPECT_EQ(console.GetSlide(), 0.0f);
}

TEST(ConsoleKeyNames, NamesTheKeysScriptsUse) {
  CConsole console;
  int named = 0;
  for (int code = 0; code < 256; ++code) named += console.GetKeyName(code).empty() ? 0 : 1;
  EXPECT_EQ(named, 99);
  const std::pair<int, const char*> names[] = {
      {8, "BACKSPACE"}, {20, "CAPS LOCK"}, {33, "PAGE UP"}, {40, "DOWN"}, {45, "INSERT"},  {48, "0"},
      {57, "9"},        {61, "="},         {65, "A"},       {90, "Z"},    {91, "["},       {93, "]"},
      {96, "NUM 0"},    {105, "NUM 9"},    {110, "DECIMAL"}, {112, "F1"}, {123, "F12"},    {164, "ALT"},
      {192, "~"},       {220, "\\"},       {222, "'"},      {187, ""},    {219, ""},       {-1, ""},
  };
  // A code outside the table, such as -1, gives an empty name just as an unnamed key does.
  for (const auto& [code, name] : names) EXPECT_EQ(console.GetKeyName(code), name) << code;
  console.SetKeyName(187, "PLUS");
  EXPECT_EQ(console.GetKeyName(187), "PLUS");
}

// A script that prints for ever keeps the log bounded: the newest lines stay.
TEST(ConsoleLog, TheLogKeepsItsNewestLines) {
  CConsole console;
  for (size_t i = 0; i < CConsole::kMaxLogLines + 500; ++i) LogMessage(&console, "line %zu", i);
  const std::vector<std::string> lines = logLines(console);
  ASSERT_EQ(lines.size(), CConsole::kMaxLogLines);
  EXPECT_EQ(lines.front(), "line 500");
  EXPECT_EQ(lines.back(), "line " + std::to_string(CConsole::kMaxLogLines + 499));
}
