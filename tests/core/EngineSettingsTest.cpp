// The engine's settings read through their one table: a number the player garbled reads as the
// setting's default or the nearest value of its range, and says so once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "../platform/FullDisk.h"
#include "TempDirectory.h"
#include "core/CConsole.h"
#include "core/EngineSettings.h"
#include "core/qorScene.h"
#include "platform/dplay8/PeerSettings.h"

namespace {

// Gives each test a scene whose console log is the record of complaints. The log adds up over a
// whole test, so the helpers count lines for one exact message or one key and text, not lines in
// total.
class EngineSettingsTest : public InTempDirectory {
 protected:
  long Count(const std::string& line) {
    const auto& lines = scene.GetConsole()->GetLines();
    return std::count(lines.begin(), lines.end(), line);
  }
  // Lines that name this text of this key, as the log keeps it: printable characters only.
  long Mentions(const char* key, const std::string& text) {
    // The quotes on both sides make the match exact: a search for "fast" does not count a line
    // about "faster".
    std::string named = std::string(key) + " \"";
    for (char c : text)
      if (c >= 32 && c <= 125) named += c;
    named += '"';
    const auto& lines = scene.GetConsole()->GetLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(named) != std::string::npos; });
  }
  qorScene scene;
};

using Numeric = std::variant<IntSetting, FloatSetting>;
// As the player may leave them; the log drops the unprintable bytes.
const char* const kBadTexts[] = {"nan", "inf", "1e999", "-1e999", "text", "", "\x01\xFE\x80garbage\x7F"};

// Runs each bad text through each numeric row of the settings table, so a number added to the
// table is covered without a change here. The row's own default must lie within its range, or
// falling back to it would break the range rule too.
TEST_F(EngineSettingsTest, EveryBadNumberReadsAsTheDefaultOrAValueInRangeWithOneLine) {
  for (const AnySetting& row : kEngineSettings) {
    std::visit(
        [&](const auto& entry) {
          using Kind = std::decay_t<decltype(entry)>;
          // Rows of other kinds are dropped at compile time, so they need no lowest or highest
          // value.
          if constexpr (std::is_same_v<Kind, IntSetting> || std::is_same_v<Kind, FloatSetting>) {
            // A failed ASSERT leaves only this lambda, so the remaining rows are still checked.
            ASSERT_LE(entry.lowest, entry.fallback) << entry.key;
            ASSERT_LE(entry.fallback, entry.highest) << entry.key;
            for (const std::string text : kBadTexts) {
              SCOPED_TRACE(std::string(entry.key) + "=" + text);
              scene.SetSetting(entry.key, text);
              const double read = ReadSetting(scene, entry);
              EXPECT_TRUE(std::isfinite(read));
              EXPECT_GE(read, entry.lowest);
              EXPECT_LE(read, entry.highest);
              // Integers take "nan" for text; a text without any number is no value at all.
              const bool noNumber = text == "text" || text[0] == '\x01';
              // An exact value is expected only where nothing numeric can be read. "1e999" may end
              // at a limit or at its leading 1 moved into range, so for it the range checks above
              // have to do.
              if (text.empty() || noNumber || (text == "nan" && std::is_same_v<decltype(entry), const FloatSetting&>)) {
                EXPECT_EQ(read, entry.fallback);
              }
              // An empty text counts as a setting left unset: it takes the default without a
              // complaint.
              EXPECT_EQ(Mentions(entry.key, text), text.empty() ? 0 : 1);
            }
          }
        },
        row);
  }
}

// A text is read as far as it makes a number, and the result is then moved into the setting's
// range. "12abc" reads as 12 and rises to the lowest width, 640, while "abc" yields nothing and
// takes the default, 800. Leftover text is reported as "no number" even when the value is out of
// range as well. An integer stops at the e of "1e999" and reads 1; a float takes the exponent,
// overflows and ends at the limit on that side.
TEST_F(EngineSettingsTest, ANumberReadsTheWayItsReaderReadsItThenKeepsToItsRange) {
  const struct {
    Numeric entry;
    const char* text;
    // Held as double so that integer and float settings share one table of cases.
    double read;
    const char* line;  // null: none
  } cases[] = {
      {setting::kScreenWidth, "1024", 1024, nullptr},
      {setting::kScreenWidth, "", 800, nullptr},
      {setting::kScreenWidth, "abc", 800, "Settings: ScreenWidth \"abc\" is no number, using 800"},
      {setting::kScreenWidth, "12abc", 640, "Settings: ScreenWidth \"12abc\" is no number, using 640"},
      {setting::kScreenWidth, "1e999", 640, "Settings: ScreenWidth \"1e999\" is no number, using 640"},
      {setting::kScreenHeight, "99999999999", 32768,
       "Settings: ScreenHeight \"99999999999\" is out of range, using 32768"},
      {setting::kTempRSWidth, "0", 1, "Settings: TempRSWidth \"0\" is out of range, using 1"},
      {setting::kMaxDecaledShadows, "-1", 0, "Settings: MaxDecaledShadows \"-1\" is out of range, using 0"},
      {setting::kMaxProjectedShadows, "100000000", 64,
       "Settings: MaxProjectedShadows \"100000000\" is out of range, using 64"},
      {setting::kGravity, "", 1, nullptr},
      {setting::kGravity, "0", 0, nullptr},
      {setting::kVideoWidth, "1e999", 1, "Settings: VideoWidth \"1e999\" is no number, using 1"},
      {setting::kVideoHeight, " 240 ", 240, nullptr},
      {setting::kFlySpeed, "400", 400, nullptr},
      {setting::kFlySpeed, "nan", 0, "Settings: FlySpeed \"nan\" is no number, using 0"},
      {setting::kFlySpeed, "-inf", 0, "Settings: FlySpeed \"-inf\" is out of range, using 0"},
      {setting::kTrafficDensity, "1e10", 10000, "Settings: TrafficDensity \"1e10\" is out of range, using 10000"},
      {setting::kGodRays, "inf", 2, "Settings: GodRays \"inf\" is out of range, using 2"},
      {setting::kGodRays, ".5", 0.5, nullptr},
      {setting::kGodRays, "1.5 rays", 1.5, "Settings: GodRays \"1.5 rays\" is no number, using 1.5"},
      {setting::kTimeSpeed, "-1e999", -24, "Settings: TimeSpeed \"-1e999\" is out of range, using -24"},
      {setting::kVideoContrast, "much", 0, "Settings: VideoContrast \"much\" is no number, using 0"},
  };
  for (const auto& c : cases) {
    std::visit(
        [&](const auto& entry) {
          SCOPED_TRACE(std::string(entry.key) + "=" + c.text);
          scene.SetSetting(entry.key, c.text);
          EXPECT_EQ(ReadSetting(scene, entry), c.read);
          if (c.line) {
            EXPECT_EQ(Count(c.line), 1);
          }
          // Count fixes the wording of the line; this makes sure that no second, differently
          // worded line names the same text.
          EXPECT_EQ(Mentions(entry.key, c.text), c.line ? 1 : 0);
        },
        c.entry);
  }
  // Every 32-bit value is a colour; text with no digits is none.
  scene.SetSetting(setting::kConsoleCorners[0].key, "FF00FF00");
  // The value is above the largest signed 32-bit number and must still come back whole, not
  // clamped.
  EXPECT_EQ(ReadSetting(scene, setting::kConsoleCorners[0]), 0xFF00FF00u);
  scene.SetSetting(setting::kConsoleCorners[1].key, "purple");
  EXPECT_EQ(ReadSetting(scene, setting::kConsoleCorners[1]), 0x80100A80u);
  // The line gives the default in hexadecimal, the form in which the player writes a colour.
  EXPECT_EQ(Count("Settings: Console_X2Y1_ARGB \"purple\" is no number, using 80100A80"), 1);
}

// FlySpeed is read every frame: a bad value says so once, and again only when it changes.
TEST_F(EngineSettingsTest, ABadValueReadEveryFrameLogsOneLine) {
  scene.SetSetting("FlySpeed", "fast");
  for (int frame = 0; frame < 100; ++frame) ReadSetting(scene, setting::kFlySpeed);
  EXPECT_EQ(Mentions("FlySpeed", "fast"), 1);
  scene.SetSetting("FlySpeed", "faster");
  for (int frame = 0; frame < 100; ++frame) ReadSetting(scene, setting::kFlySpeed);
  // The new value gets a line of its own and does not repeat the old one.
  EXPECT_EQ(Mentions("FlySpeed", "fast"), 1);
  EXPECT_EQ(Mentions("FlySpeed", "faster"), 1);
}

// Values are moved into range before they are stored: a width of 100 is saved as 640, and 1000
// decaled shadows as 64. Reading them again therefore changes nothing and logs no complaint.
TEST_F(EngineSettingsTest, OnlyAValueThatReadsBackIsWritten) {
  SaveSetting(scene, setting::kScreenWidth, 100);
  SaveSetting(scene, setting::kMaxDecaledShadows, 1000);
  SaveSetting(scene, setting::kFullScreen, true);
  EXPECT_EQ(scene.GetSetting("ScreenWidth"), "640");
  EXPECT_EQ(scene.GetSetting("MaxDecaledShadows"), "64");
  // A second scene in the same folder stands for the next start: it has only what reached the
  // file.
  qorScene next;
  EXPECT_EQ(next.GetSetting("ScreenWidth"), "640");
  EXPECT_EQ(next.GetSetting("FullScreen"), "true");
}

// The network peer takes its settings as the table reads them, at each verb.
TEST_F(EngineSettingsTest, ThePeerTakesTheNetworkSettingsAsTheTableReadsThem) {
  // CurrentPeerSettings is given no scene, yet it must follow what is set on the fixture's scene,
  // at each call and not just the first.
  const net::PeerSettings unset = net::CurrentPeerSettings();
  EXPECT_EQ(unset.port, 2302);
  EXPECT_EQ(unset.searchAddress, "127.0.0.1");
  EXPECT_EQ(unset.bindAddress, "");
  // Two rules meet here. The table first keeps the port within 0 to 65535, so 70000 becomes 65535
  // before it has to fit 16 bits. Then 0 makes the peer use 2302: "0" does so silently, while "-5"
  // is logged as "using 0" and still ends at 2302.
  const struct {
    const char* text;
    uint16_t port;
    const char* line;  // null: none
  } ports[] = {
      {"2400", 2400, nullptr},
      {"2302x", 2302, "Settings: NetPort \"2302x\" is no number, using 2302"},
      {"abc", 2302, "Settings: NetPort \"abc\" is no number, using 2302"},
      {"0", 2302, nullptr},
      {"-5", 2302, "Settings: NetPort \"-5\" is out of range, using 0"},
      {"70000", 65535, "Settings: NetPort \"70000\" is out of range, using 65535"},
  };
  for (const auto& c : ports) {
    SCOPED_TRACE(c.text);
    scene.SetSetting("NetPort", c.text);
    EXPECT_EQ(net::CurrentPeerSettings().port, c.port);
    if (c.line) {
      EXPECT_EQ(Count(c.line), 1);
    }
    EXPECT_EQ(Mentions("NetPort", c.text), c.line ? 1 : 0);
  }
  scene.SetSetting("NetSearchAddress", "192.0.2.7");
  scene.SetSetting("NetBindAddress", "127.0.0.2");
  const net::PeerSettings set = net::CurrentPeerSettings();
  EXPECT_EQ(set.searchAddress, "192.0.2.7");
  EXPECT_EQ(set.bindAddress, "127.0.0.2");
}

// What a restart reads is what the store held: a line break cannot add a key of its own.
TEST_F(EngineSettingsTest, AWrittenTextIsKeptInMemoryAsTheFileWillHoldIt) {
  // Written raw, the first text would put FullScreen=true on a line of its own, and the next start
  // would read it as a setting. Quotes and outer blanks are here because a reader of such files
  // may strip them, and then memory and file would differ until a restart.
  for (const char* text : {"a\nFullScreen=true", "\nlead", "x\r\n", "\"quoted\"", " spaced "}) {
    SCOPED_TRACE(text);
    scene.WriteSetting("OPTIONS", "PlayerName", text);
    qorScene next;
    // Compares the two readings with each other, not with a fixed text, so the rule holds whatever
    // form the file gives the value.
    EXPECT_EQ(scene.GetSetting("PlayerName"), next.GetSetting("PlayerName"));
    EXPECT_EQ(next.GetSetting("FullScreen"), "");
  }
  SaveSetting(scene, setting::kNetSearchAddress, "host\nNetPort=1");
  // The line break turns into a blank, which keeps the rest of the text inside the same value.
  EXPECT_EQ(scene.GetSetting("NetSearchAddress"), "host NetPort=1");
}

// Two copies of the game in one folder: each writes only the keys it changed, so neither undoes
// what the other changed since it started.
TEST_F(EngineSettingsTest, ACopyWritesOnlyWhatItChanged) {
  WriteFile("Config.ini", "[OPTIONS]\nLanguage=Language\\Spanish.txt\nPlayerName=Ana\n");
  // Both scenes must exist before the first write, so that both start from Spanish and Ana.
  qorScene first, second;
  EXPECT_TRUE(second.WriteSetting("OPTIONS", "Language", "Language\\English.txt"));
  // For this copy Spanish is what it started with, so nothing is written and the other copy's
  // English stays. The call still returns true, as there was nothing to fail. The same goes for
  // Ana below, which leaves Luis in place.
  EXPECT_TRUE(first.WriteSetting("OPTIONS", "Language", "Language\\Spanish.txt"));
  EXPECT_TRUE(first.WriteSetting("OPTIONS", "PlayerName", "Luis"));
  EXPECT_TRUE(second.WriteSetting("OPTIONS", "PlayerName", "Ana"));
  EXPECT_EQ(ReadFile("Config.ini"), "[OPTIONS]\nLanguage=Language\\English.txt\nPlayerName=Luis\n");
  // A value this copy wrote is its own again: going back to what it started with is a change.
  EXPECT_TRUE(second.WriteSetting("OPTIONS", "Language", "Language\\Spanish.txt"));
  EXPECT_EQ(ReadFile("Config.ini"), "[OPTIONS]\nLanguage=Language\\Spanish.txt\nPlayerName=Luis\n");
}

TEST_F(EngineSettingsTest, SettingsThatCannotBeWrittenLeaveTheFileAndSaySoOnce) {
  const std::string before = "[OPTIONS]\nLanguage=Language\\Deutch.txt\n";
  WriteFile("Config.ini", before);
  qorScene game;
  {
    // The disk is full only within this block, so that the write further down can succeed.
    FullDisk full;
    // Without a disk that is really full the writes below would succeed, and the failures would
    // point at the wrong cause.
    ASSERT_TRUE(full.IsFull());
    EXPECT_FALSE(game.WriteSetting("OPTIONS", "Language", "Language\\English.txt"));
    EXPECT_FALSE(game.WriteSetting("OPTIONS", "ShowBoard", "false"));
  }
  EXPECT_EQ(ReadFile("Config.ini"), before);
  // Config.ini must be the only entry in the folder: a failed write may not leave a partial or
  // temporary file behind.
  EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator("."), {}),
            std::vector<std::filesystem::path>{"./Config.ini"});
  // The running game keeps the new value even though the file does not have it.
  EXPECT_EQ(game.GetSetting("Language"), "Language\\English.txt");
  const auto& lines = game.GetConsole()->GetLines();
  // Two writes failed, but the log names the trouble once.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("cannot be written") != std::string::npos; }),
            1);
  // Taking the notice clears it, so the player can be told once and not at every check.
  EXPECT_TRUE(game.TakeUnstoredSettingsNotice());
  EXPECT_FALSE(game.TakeUnstoredSettingsNotice());
  // Once there is room again, what failed is written.
  EXPECT_TRUE(game.WriteSetting("OPTIONS", "ShowBoard", "false"));
  EXPECT_FALSE(game.TakeUnstoredSettingsNotice());
  // ShowBoard was already "false" in memory when it was written again. A fresh scene shows that
  // the value reached the file and was not passed over as unchanged.
  qorScene next;
  EXPECT_EQ(next.GetSetting("ShowBoard"), "false");
}

TEST_F(EngineSettingsTest, AConfigThatCannotBeReadSaysSoInOneLine) {
  // A directory of that name exists but cannot be read as a file, and this does not depend on the
  // rights of the user who runs the test. It has to be there before the scene is built, since the
  // complaint is expected right after construction.
  std::filesystem::create_directory("Config.ini");
  qorScene game;
  const auto& lines = game.GetConsole()->GetLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "Settings: Config.ini cannot be read; the game starts on its default settings"),
            1);
  EXPECT_FALSE(game.WriteSetting("OPTIONS", "ShowBoard", "false"));
  EXPECT_TRUE(game.TakeUnstoredSettingsNotice());
  // The failed write must not clear away what stands in the file's place.
  EXPECT_TRUE(std::filesystem::is_directory("Config.ini"));
}

}  // namespace
