#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CConsole.h"

namespace {
// The log lines behind the edit line, oldest first.
std::vector<std::string> logLines(const CConsole& console) {
  const auto& lines = console.GetLines();
  return std::vector<std::string>(lines.rbegin(), lines.rend() - 1);
}
}  // namespace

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
  EXPECT_EQ(console.GetLines().size(), 1u);
  EXPECT_FLOAT_EQ(console.GetTimeout(), 1.0f);
  for (int i = 0; i < 5; ++i) LogMessage(&console, "x");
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
