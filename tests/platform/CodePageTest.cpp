#include <gtest/gtest.h>

#include <string>

#include "platform/win32/CodePage.h"
#include "platform/win32/LastError.h"

namespace {
std::u16string Widen(UINT codePage, const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  int n = MultiByteToWideChar(codePage, 0, text.c_str(), -1, out.data(),
                              static_cast<int>(out.size()));
  EXPECT_GT(n, 0);
  out.resize(n - 1);
  return out;
}

std::string Narrow(UINT codePage, const std::u16string& text, BOOL* usedDefault = nullptr) {
  std::string out(text.size() * 3 + 1, '\0');
  int n = WideCharToMultiByte(codePage, 0, text.c_str(), -1, out.data(),
                              static_cast<int>(out.size()), nullptr, usedDefault);
  EXPECT_GT(n, 0);
  out.resize(n - 1);
  return out;
}
}  // namespace

TEST(CodePage, AnsiIsWindows1252BothWays) {
  struct Case {
    std::string ansi;
    std::u16string wide;
  } cases[] = {
      {"e2e4", u"e2e4"},
      {"Fran\xE7" "ais", u"Fran\u00E7ais"},
      {"Espa\xF1ol", u"Espa\u00F1ol"},
      {"\x80 \x8A \x9F \xFF", u"\u20AC \u0160 \u0178 \u00FF"},
      {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Widen(CP_ACP, c.ansi), c.wide);
    EXPECT_EQ(Narrow(CP_ACP, c.wide), c.ansi);
  }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeTheDefault) {
  BOOL usedDefault = FALSE;
  EXPECT_EQ(Narrow(CP_ACP, u"\u0416a\U0001F600", &usedDefault), "?a?");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(Narrow(CP_ACP, u"plain", &usedDefault), "plain");
  EXPECT_FALSE(usedDefault);
}

TEST(CodePage, Utf8RoundTripsAndMarksMalformedBytes) {
  EXPECT_EQ(Widen(CP_UTF8, "\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80"), u"\u00E7\u20AC\U0001F600");
  EXPECT_EQ(Narrow(CP_UTF8, u"\u00E7\u20AC\U0001F600"), "\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Widen(CP_UTF8, "a\xC3(\xC0\xAF\xFF"), u"a\uFFFD(\uFFFD\uFFFD\uFFFD");
  // Asked to, malformed bytes fail the conversion instead.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3(", -1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3\xA7", -1, nullptr, 0), 2);
}

TEST(CodePage, LengthQueriesAndShortBuffers) {
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 2, nullptr, 0), 2);
  WCHAR small[2];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 2), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(MultiByteToWideChar(437, 0, "abc", -1, nullptr, 0), 0);
}
