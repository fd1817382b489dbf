#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "platform/win32/IniFile.h"
#include "platform/win32/LastError.h"

namespace {

const char* kConfig =
    "; shipped settings\n"
    "stray=before any section\n"
    "[Video]\n"
    "  ScreenWidth = 1024  \n"
    "Quoted=\"  padded  \"\n"
    "Single='x'\n"
    "Half=\"open\n"
    "Empty=\n"
    "bare\n"
    "\n"
    "[OPTIONS]\n"
    "Gamma=1\n"
    "gamma=2\n"
    "; a comment\n"
    "\n"
    "[ video ]\n"
    "Late=yes\n";

std::string read(const char* section, const char* key, const char* fallback = "-", DWORD size = 64) {
  std::vector<char> buffer(size, '#');
  DWORD count = GetPrivateProfileString(section, key, fallback, buffer.data(), size, "Config.ini");
  return std::string(buffer.data(), count);
}

// A name list as its names, checking its double NUL end.
std::vector<std::string> names(const std::vector<char>& buffer, DWORD count) {
  std::vector<std::string> result;
  for (DWORD at = 0; at < count; at += static_cast<DWORD>(result.back().size()) + 1) result.emplace_back(&buffer[at]);
  EXPECT_EQ(buffer[count], '\0');
  return result;
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ScratchDirectory::Write("config.ini", kConfig); }
  ScratchDirectory scratch;
};

}  // namespace

TEST_F(IniFileTest, ReadsValuesWithThePlatformRules) {
  struct Case {
    const char* section;
    const char* key;
    const char* fallback;
    std::string expected;
  } cases[] = {
      {"Video", "ScreenWidth", "-", "1024"},  {"VIDEO", "screenwidth", "-", "1024"},
      {"Video", "Quoted", "-", "  padded  "}, {"Video", "Single", "-", "x"},
      {"Video", "Half", "-", "\"open"},       {"Video", "Empty", "-", ""},
      {"Video", "bare", "-", ""},             {"Video", "Late", "-", "yes"},
      {"OPTIONS", "GAMMA", "-", "1"},         {"OPTIONS", "Missing", "dflt  ", "dflt"},
      {"OPTIONS", "Missing", nullptr, ""},    {"Nowhere", "stray", "-", "-"},
      {"OPTIONS", "; a comment", "-", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.section, c.key, c.fallback), c.expected) << c.section << "/" << c.key;
}

TEST_F(IniFileTest, ListsSectionsAndKeysOnceEach) {
  std::vector<char> buffer(256);
  DWORD count = GetPrivateProfileSectionNames(buffer.data(), 256, "Config.ini");
  EXPECT_EQ(names(buffer, count), (std::vector<std::string>{"Video", "OPTIONS"}));
  count = GetPrivateProfileString("video", nullptr, nullptr, buffer.data(), 256, "Config.ini");
  EXPECT_EQ(names(buffer, count), (std::vector<std::string>{"ScreenWidth", "Quoted", "Single", "Half", "Empty", "bare",
                                                            "Late"}));
  count = GetPrivateProfileSection("Options", buffer.data(), 256, "Config.ini");
  EXPECT_EQ(names(buffer, count), (std::vector<std::string>{"Gamma=1", "gamma=2"}));
  count = GetPrivateProfileString("Nowhere", nullptr, nullptr, buffer.data(), 256, "Config.ini");
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(IniFileTest, CutsToTheBufferAsThePlatformDoes) {
  EXPECT_EQ(read("Video", "ScreenWidth", "-", 3), "10");  // size - 1
  std::vector<char> buffer(8, '#');
  DWORD count = GetPrivateProfileSectionNames(buffer.data(), 8, "Config.ini");
  EXPECT_EQ(count, 6u);  // size - 2, the last name cut and followed by two NULs
  EXPECT_EQ(std::string(buffer.data(), 8), std::string("Video\0\0\0", 8));
  EXPECT_EQ(GetPrivateProfileString("Video", "ScreenWidth", "", buffer.data(), 0, "Config.ini"), 0u);
}

TEST_F(IniFileTest, WritingKeepsEveryOtherLine) {
  ASSERT_TRUE(WritePrivateProfileString("options", "GAMMA", "3", "Config.ini"));
  ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "SoundVolume", "0.8", "Config.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Network", "Name", "two\nlines", "Config.ini"));
  std::string expected = kConfig;
  expected.replace(expected.find("Gamma=1"), 7, "GAMMA=3");
  expected.replace(expected.find("gamma=2\n") + 8, 0, "SoundVolume=0.8\n");
  expected += "\n[Network]\nName=two lines\n";
  EXPECT_EQ(ScratchDirectory::Read("config.ini"), expected);
  EXPECT_EQ(read("Options", "gamma"), "3");
}

TEST_F(IniFileTest, DeletesKeysAndSections) {
  ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "gamma", nullptr, "Config.ini"));
  EXPECT_EQ(read("OPTIONS", "Gamma"), "-");
  ASSERT_TRUE(WritePrivateProfileString("video", nullptr, nullptr, "Config.ini"));
  EXPECT_EQ(ScratchDirectory::Read("config.ini"),
            "; shipped settings\nstray=before any section\n[OPTIONS]\n; a comment\n\n");
  ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "Gone", nullptr, "New.ini"));
  EXPECT_FALSE(std::filesystem::exists("New.ini"));
}

TEST_F(IniFileTest, CreatesAMissingFileAndKeepsWindowsLineEnds) {
  ASSERT_TRUE(WritePrivateProfileString("OPTIONS", "Gamma", "1", "fresh.ini"));
  EXPECT_EQ(ScratchDirectory::Read("fresh.ini"), "[OPTIONS]\nGamma=1\n");
  ScratchDirectory::Write("dos.ini", "[A]\r\nx=1\r\n");
  ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", "DOS.INI"));
  EXPECT_EQ(ScratchDirectory::Read("dos.ini"), "[A]\r\nx=1\r\ny=2\r\n");
}

TEST_F(IniFileTest, AnUnreadableFileIsNeverOverwritten) {
  std::filesystem::create_directory("locked.ini");
  EXPECT_FALSE(WritePrivateProfileString("OPTIONS", "Gamma", "1", "locked.ini"));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(std::filesystem::is_directory("locked.ini"));
  EXPECT_FALSE(WritePrivateProfileString("OPTIONS", "Gamma", "1", "missing-folder\\x.ini"));
}
