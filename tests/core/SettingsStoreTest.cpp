#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/ParseValue.h"
#include "TempDirectory.h"
#include "platform/win32/IniFile.h"
#include "core/qorScene.h"

class SettingsStoreTest : public InTempDirectory {};

TEST_F(SettingsStoreTest, EverySectionFillsOneFlatMap) {
  WriteFile("Config.ini",
            "[VIDEO]\r\nFullScreen=Yes\r\nScreenWidth=abc\r\nShared=first\r\nGamma=\r\n"
            "[Sound]\r\nscreenheight=1024\r\nShared=second\r\nSoundVolume=0.8\r\nVSync=ON\r\n");
  qorScene scene;
  EXPECT_EQ(scene.GetSetting("Shared"), "second");
  EXPECT_EQ(scene.GetSetting("SoundVolume"), "0.8");
  EXPECT_FALSE(ParseBool(scene.GetSetting("FullScreen"), false));
  EXPECT_TRUE(ParseBool(scene.GetSetting("VSync"), false));
  EXPECT_EQ(ParseInt(scene.GetSetting("ScreenWidth"), 800), 0);
  // Names compare exactly, and an empty value is not stored, so readers take their defaults.
  EXPECT_EQ(ParseInt(scene.GetSetting("ScreenHeight"), 600), 600);
  EXPECT_EQ(scene.GetSetting("screenheight"), "1024");
  EXPECT_EQ(scene.GetSetting("Gamma"), "");
  auto names = scene.GetSettingNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FullScreen", "ScreenWidth", "Shared", "SoundVolume", "VSync",
                                             "screenheight"}));
}

TEST_F(SettingsStoreTest, MemoryAndFileChangeSeparately) {
  const std::string file = "[OPTIONS]\r\nScreenWidth=800\r\n[Other]\r\nKeep=1\r\n";
  WriteFile("Config.ini", file);
  qorScene scene;
  scene.SetSetting("ScreenWidth", "1280");
  scene.SetSetting("NewKey", "x");
  EXPECT_EQ(scene.GetSetting("ScreenWidth"), "1280");
  EXPECT_EQ(scene.GetSetting("NewKey"), "x");
  EXPECT_EQ(ReadFile("Config.ini"), file);

  scene.WriteSetting("OPTIONS", "ScreenWidth", "1024");
  scene.WriteSetting("Window", "Left", "12");
  scene.WriteSetting("OPTIONS", nullptr, "lost");  // would delete the section
  EXPECT_EQ(scene.GetSetting("ScreenWidth"), "1024") << "a written value is the one in memory too";
  EXPECT_EQ(scene.GetSetting("NewKey"), "x");
  char value[64];
  GetPrivateProfileString("OPTIONS", "ScreenWidth", "", value, sizeof value, "Config.ini");
  EXPECT_STREQ(value, "1024");
  GetPrivateProfileString("Window", "Left", "", value, sizeof value, "Config.ini");
  EXPECT_STREQ(value, "12");
  GetPrivateProfileString("Other", "Keep", "", value, sizeof value, "Config.ini");
  EXPECT_STREQ(value, "1");

  // Read back by the next run.
  qorScene next;
  EXPECT_EQ(next.GetSetting("ScreenWidth"), "1024");
}

TEST_F(SettingsStoreTest, MissingOrUnreadableFilesGiveAnEmptyStore) {
  {
    qorScene scene;
    EXPECT_TRUE(scene.GetSettingNames().empty());
    EXPECT_TRUE(scene.ReadSettingsFile("Config.ini"));
    EXPECT_FALSE(scene.ReadSettingsFile(nullptr));
    EXPECT_FALSE(scene.ReadSettingsFile(std::string(5000, 'a').c_str()));
  }
  std::filesystem::create_directory("Config.ini");
  qorScene scene;
  EXPECT_TRUE(scene.GetSettingNames().empty());
}

TEST_F(SettingsStoreTest, OverlongValuesAndKeyListsAreCutAtTheBuffers) {
  std::string file = "[A]\nLong=" + std::string(10000, 'v') + "\n";
  for (int i = 0; i < 2000; ++i) file += "Key" + std::to_string(100000 + i) + "=" + std::to_string(i) + "\n";
  WriteFile("Config.ini", file);
  qorScene scene;
  EXPECT_EQ(scene.GetSetting("Long"), std::string(4095, 'v'));
  EXPECT_EQ(scene.GetSetting("Key100000"), "0");
  // The 16384-character key list holds only about 1600 of the 2000 names; those it holds are whole.
  size_t names = scene.GetSettingNames().size();
  EXPECT_GT(names, 1500u);
  EXPECT_LT(names, 2001u);
  for (const std::string& name : scene.GetSettingNames()) {
    if (name == "Long") continue;
    EXPECT_EQ(scene.GetSetting(name), std::to_string(std::stoi(name.substr(3)) - 100000)) << name;
  }
}

// A key is written into the section the next start takes it from, and only that line changes.
TEST_F(SettingsStoreTest, AWrittenKeyGoesWhereTheNextStartReadsIt) {
  const struct {
    const char* file;
    const char* key;
    const char* value;
    const char* written;
  } cases[] = {
      {"[OPTIONS]\nScreenWidth=1024\nFullScreen=false\n[Video]\nScreenWidth=800\nFullScreen=false\n", "ScreenWidth",
       "1280", "[OPTIONS]\nScreenWidth=1024\nFullScreen=false\n[Video]\nScreenWidth=1280\nFullScreen=false\n"},
      // An empty value and a name of another case give no value: the earlier section's is read.
      {"[OPTIONS]\nScreenWidth=1024\n[Video]\nScreenWidth=\nscreenwidth=640\n", "ScreenWidth", "1280",
       "[OPTIONS]\nScreenWidth=1280\n[Video]\nScreenWidth=\nscreenwidth=640\n"},
      {"; mine\n[Video]\nGamma=1\n", "ScreenWidth", "1280",
       "; mine\n[Video]\nGamma=1\n\n[OPTIONS]\nScreenWidth=1280\n"},
      // The store skips an empty value, so every section that gives one loses it.
      {"[OPTIONS]\nPlayerName=Anna\n[Player]\nPlayerName=Bob\n[Other]\nPlayerName=\n", "PlayerName", "",
       "[OPTIONS]\nPlayerName=\n[Player]\nPlayerName=\n[Other]\nPlayerName=\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile("Config.ini", c.file);
    qorScene scene;
    scene.WriteSetting("OPTIONS", c.key, c.value);
    EXPECT_EQ(ReadFile("Config.ini"), c.written);
    qorScene next;
    EXPECT_EQ(next.GetSetting(c.key), c.value);
  }
}

// The read drops blanks at a value's ends and a pair of quotes around it; the write keeps them.
TEST_F(SettingsStoreTest, ATextValueReadsBackAsItWasWritten) {
  WriteFile("Config.ini", "[OPTIONS]\nPlayerName=\" Anna \"\nHost='localhost'\nLanguage=\"Language\\English.txt\"\n");
  qorScene scene;
  EXPECT_EQ(scene.GetSetting("PlayerName"), " Anna ");
  EXPECT_EQ(scene.GetSetting("Host"), "localhost");
  for (const std::string value : {" Anna ", "Anna ", "\tAnna", "\"Anna\"", "'Anna'", "\"", "'Anna", "Anna \"B\"",
                                  "say \"hi\" now", "Language\\English.txt", "a'b"}) {
    SCOPED_TRACE(value);
    scene.WriteSetting("OPTIONS", "PlayerName", value.c_str());
    qorScene next;
    EXPECT_EQ(next.GetSetting("PlayerName"), value);
  }
  // The file already gives "localhost": its line stays as the player wrote it.
  scene.WriteSetting("OPTIONS", "Host", "localhost");
  scene.WriteSetting("OPTIONS", "PlayerName", "Anna");
  EXPECT_EQ(ReadFile("Config.ini"), "[OPTIONS]\nPlayerName=Anna\nHost='localhost'\nLanguage=\"Language\\English.txt\"\n");
}
