/*
 * Checks how the rows of the option tables turn the text of Config.ini into values and back.
 * ReadOption takes a setting's text from the scene and gives a value of the row's type, falling
 * back on the row's default or the nearest end of its range; WriteOption puts the value as text
 * into the scene's memory and the file. The tests work in a scratch folder, and what Config.ini is
 * to hold must be there before the scene is made, because the scene picks the file up by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "../platform/ScratchDirectory.h"
#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/GameOptions.h"
#include "platform/win32/IniFile.h"

namespace {
// The keys of every section of the file, those with empty values too.
std::set<std::string> keysOf(const char* file) {
  // Both calls fill their buffer with names that each end in a null, with an empty name after the
  // last. The loops step over one name and its null at a time and stop at the empty one, so a
  // section without keys adds nothing.
  std::vector<char> sections(16384), keys(16384);
  std::set<std::string> found;
  GetPrivateProfileSectionNames(sections.data(), static_cast<DWORD>(sections.size()), file);
  for (const char* section = sections.data(); *section; section += std::strlen(section) + 1) {
    // A null key asks for the names of all keys in the section instead of one value. The buffer is
    // used again for each section, so the names are copied into the set first.
    GetPrivateProfileString(section, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), file);
    for (const char* key = keys.data(); *key; key += std::strlen(key) + 1) found.insert(key);
  }
  return found;
}
}  // namespace

// Every key the engine or the game reads is in the shipped file, where the player finds it and
// the console can set it, and nothing else is; each shipped value reads without a complaint.
TEST(GameOptions, TheShippedConfigHoldsEveryKeyTheCodeReadsAndNoOther) {
  ScratchDirectory scratch;
  std::filesystem::copy_file(QOR_DATA_DIR "/Config.ini", "Config.ini");
  qorScene scene;
  std::set<std::string> read;
  // Reading the row matters as well as noting its key: it is the read that logs a complaint about
  // a bad value.
  auto readRow = [&](const auto& row) {
    read.insert(row.key);
    ReadOption(scene, row);
  };
  for (const AnySetting& row : kEngineSettings) std::visit(readRow, row);
  for (const AnySetting& row : kGameSettings) std::visit(readRow, row);
  // Rows without a key have no place in the file, so they are left out on both sides of the
  // comparison.
  for (const GameOption& row : kGameOptions)
    if (row.key) readRow(row);
  // Equal sets catch both mistakes, a key that is read but not shipped and one that is shipped but
  // not read.
  EXPECT_EQ(keysOf("Config.ini"), read);
  for (const std::string& line : scene.GetConsole()->GetLines())
    EXPECT_EQ(line.find("Settings:"), std::string::npos) << line;
}

// A Config.ini that is missing or cannot be read starts the game's windows, language and sound as
// the shipped one does.
TEST(GameOptions, WithoutAReadableConfigEveryRowReadsTheShippedValue) {
  ScratchDirectory scratch;
  std::filesystem::copy_file(QOR_DATA_DIR "/Config.ini", "Shipped.ini");
  qorScene shipped;
  // The shipped file has another name here, so it must be read explicitly, while the other scene
  // finds no Config.ini of its own.
  shipped.ReadSettingsFile("Shipped.ini");
  // The case without the file has to come first, since the folder made for the second stays.
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "Config.ini is a folder" : "no Config.ini");
    if (folder) std::filesystem::create_directory("Config.ini");
    qorScene fallen;
    auto same = [&](const auto& row) {
      EXPECT_EQ(ReadOption(fallen, row), ReadOption(shipped, row)) << row.key;
    };
    for (const AnySetting& row : kGameSettings) std::visit(same, row);
    for (const GameOption& row : kGameOptions)
      if (row.key) same(row);
  }
}

TEST(GameOptions, MissingOrUnknownValuesGiveEachReaderItsDefault) {
  ScratchDirectory scratch;
  qorScene scene;
  // An empty text gives the row's own default, which differs from row to row: true for ShowBoard,
  // false for NoOnline.
  struct Case {
    BoolSetting option;
    const char* value;
    bool expected;
  } cases[] = {
      {option::kAutomaticCamera, "0", false},  {option::kShowBoard, "", true},
      {option::kShowCaptured, "yes", true},    {option::kShowGameStatus, "Disable", false},
      {option::kNoOnline, "", false},          {option::kFullScreen, "", false},
      {option::kFullScreenCheckbox, "", false}, {option::kFullScreenCheckbox, "true", true},
  };
  for (const Case& c : cases) {
    scene.SetSetting(c.option.key, c.value);
    EXPECT_EQ(ReadOption(scene, c.option), c.expected) << c.option.key << "=" << c.value;
  }
  // A check box's option reads 1 or 0.
  const struct {
    GameOption option;
    const char* value;
    float expected;
  } boxes[] = {
      {option::kSpecialFX, "", 1.0f},    {option::kSpecialFX, "off", 0.0f},   {option::kSpecialFX, "sometimes", 1.0f},
      {option::kFastMovement, "", 0.0f}, {option::kFastMovement, "ON", 1.0f},
  };
  for (const auto& c : boxes) {
    scene.SetSetting(c.option.key, c.value);
    EXPECT_EQ(ReadOption(scene, c.option), c.expected) << c.option.key << "=" << c.value;
  }
  // Nothing has set these in this scene, so they show the plain defaults.
  EXPECT_EQ(ReadOption(scene, option::kScreenWidth), 800);
  EXPECT_EQ(ReadOption(scene, option::kScreenHeight), 600);
  EXPECT_EQ(ReadOption(scene, option::kPosition), 0);
  EXPECT_FLOAT_EQ(ReadOption(scene, option::kMusicVolume), 0.6f);
  scene.SetSetting("SoundVolume", "0.75");
  EXPECT_FLOAT_EQ(ReadOption(scene, option::kSoundVolume), 0.75f);
  scene.SetSetting("Gamma", "bright");
  EXPECT_FLOAT_EQ(ReadOption(scene, option::kGamma), 0.5f);
  EXPECT_EQ(ReadOption(scene, option::kPlayerName), "Player");
}

TEST(GameOptions, WritesGoToTheOptionsSectionOfTheFileAndToMemory) {
  ScratchDirectory scratch;
  ScratchDirectory::Write("Config.ini", "[VIDEO]\nScreenWidth=1024\n");
  {
    // This scene ends with the block, so the values checked after it can come only from the file.
    qorScene scene;
    EXPECT_EQ(ReadOption(scene, option::kScreenWidth), 1024);
    WriteOption(scene, option::kShowBoard, false);
    // Volumes are written with two decimals, so 0.333 becomes 0.33 in memory and in the file
    // alike.
    WriteOption(scene, option::kMusicVolume, 0.333f);
    WriteOption(scene, option::kScreenHeight, 768);
    WriteOption(scene, option::kPlayerName, "Anna");
    EXPECT_FALSE(ReadOption(scene, option::kShowBoard)) << "a restart builds from memory";
    EXPECT_EQ(scene.GetSetting("MusicVolume"), "0.33");
  }
  std::string file = ScratchDirectory::Read("Config.ini");
  EXPECT_NE(file.find("[OPTIONS]"), std::string::npos) << file;
  qorScene reread;
  EXPECT_EQ(reread.GetSetting("ShowBoard"), "false");
  EXPECT_EQ(reread.GetSetting("MusicVolume"), "0.33");
  EXPECT_EQ(reread.GetSetting("ScreenHeight"), "768");
  EXPECT_EQ(reread.GetSetting("PlayerName"), "Anna");
  // The width was in another section before the writes. It must survive them, and it is found by
  // its key alone.
  EXPECT_EQ(reread.GetSetting("ScreenWidth"), "1024");
}

// Numbers are the player's text: each reads as the engine's numbers do, as a value of its range,
// with one log line when the text gave another or was no number, and is written only as a value
// that reads back the same.
TEST(GameOptions, ANumberOutsideItsRangeOrNoNumberReadsAsTheNearestValueAndSaysSo) {
  ScratchDirectory scratch;
  qorScene scene;
  // Text that starts with a number, such as "0.5 loud", gives that number but is still reported.
  // "1e999" is too large for a float and ends at the top of the range, 1. "nan" gives the default,
  // and so does an empty text, but without a log line.
  const struct {
    GameOption option;
    const char* text;
    float read;
    const char* written;
    const char* line;  // null: none
  } reals[] = {
      {option::kSoundVolume, "nan", 0.8f, "0.80", "Settings: SoundVolume \"nan\" is no number, using 0.8"},
      {option::kSoundVolume, "abc", 0.8f, "0.80", "Settings: SoundVolume \"abc\" is no number, using 0.8"},
      {option::kMusicVolume, "0.5 loud", 0.5f, "0.50", "Settings: MusicVolume \"0.5 loud\" is no number, using 0.5"},
      {option::kMusicVolume, "1e999", 1.0f, "1.00", "Settings: MusicVolume \"1e999\" is out of range, using 1"},
      {option::kMusicVolume, "-1e999", 0.0f, "0.00", "Settings: MusicVolume \"-1e999\" is out of range, using 0"},
      {option::kDetail, "7", 1.0f, "1.00", "Settings: Detail \"7\" is out of range, using 1"},
      {option::kGamma, "-0.5", 0.0f, "0.00", "Settings: Gamma \"-0.5\" is out of range, using 0"},
      {option::kMusicVolume, "0.99", 0.99f, "0.99", nullptr},
      {option::kSoundVolume, "", 0.8f, "0.80", nullptr},
  };
  auto logged = [&scene](const std::string& text) {
    const auto& lines = scene.GetConsole()->GetLines();
    return std::count(lines.begin(), lines.end(), text);
  };
  // Counts the lines that name the key in any wording, so a second, different complaint about the
  // same value is noticed too.
  auto mentions = [&scene](const std::string& key) {
    const auto& lines = scene.GetConsole()->GetLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(" " + key + " \"") != std::string::npos; });
  };
  for (const auto& c : reals) {
    SCOPED_TRACE(std::string(c.option.key) + "=" + c.text);
    // Several rows share a key, so only the lines added by this row may count.
    const long before = mentions(c.option.key);
    scene.SetSetting(c.option.key, c.text);
    const float read = ReadOption(scene, c.option);
    EXPECT_EQ(read, c.read);
    if (c.line) {
      EXPECT_EQ(logged(c.line), 1);
    }
    EXPECT_EQ(mentions(c.option.key) - before, c.line ? 1 : 0);
    WriteOption(scene, c.option, read);
    // The written text has to be inside the range as well: "7" for Detail was read as 1 and is
    // stored as "1.00".
    EXPECT_EQ(scene.GetSetting(c.option.key), c.written);
  }
  // Globals a script set are written the same way.
  const struct {
    float value;
    // NaN has no nearest value and becomes the default 0.80; the infinities and 3 go to the ends
    // of the range.
    const char* written;
  } globals[] = {{std::nanf(""), "0.80"}, {HUGE_VALF, "1.00"}, {-HUGE_VALF, "0.00"}, {3.0f, "1.00"}};
  for (const auto& c : globals) {
    WriteOption(scene, option::kSoundVolume, c.value);
    EXPECT_EQ(scene.GetSetting("SoundVolume"), c.written) << c.value;
  }
  const struct {
    IntSetting option;
    const char* text;
    // "12" is raised to the least width, 640, and the eight nines are cut to 32768. Text that does
    // not begin with a number gives the default width of 800.
    int32_t read;
  } sizes[] = {{option::kScreenWidth, "12", 640},
               {option::kScreenWidth, "\x01\x02garbage", 800},
               {option::kScreenHeight, "99999999", 1 << 15},
               {option::kScreenHeight, "768", 768}};
  for (const auto& c : sizes) {
    scene.SetSetting(c.option.key, c.text);
    EXPECT_EQ(ReadOption(scene, c.option), c.read) << c.option.key << "=" << c.text;
  }
}
