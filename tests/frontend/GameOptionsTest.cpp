#include <gtest/gtest.h>

#include <string>

#include "../platform/ScratchDirectory.h"
#include "frontend/GameOptions.h"
#include "core/qorScene.h"

TEST(GameOptions, MissingOrUnknownValuesGiveEachReaderItsDefault) {
  ScratchDirectory scratch;
  qorScene scene;
  struct Case {
    BoolOption option;
    const char* value;
    bool expected;
  } cases[] = {
      {option::kSpecialFX, "", true},       {option::kSpecialFX, "off", false},
      {option::kSpecialFX, "sometimes", true}, {option::kFastMovement, "", false},
      {option::kFastMovement, "ON", true},  {option::kAutomaticCamera, "0", false},
      {option::kShowBoard, "", true},       {option::kShowCaptured, "yes", true},
      {option::kShowGameStatus, "Disable", false}, {option::kNoOnline, "", false},
      {option::kFullScreen, "", false},     {option::kFullScreenCheckbox, "", true},
      {option::kFullScreenCheckbox, "false", false},
  };
  for (const Case& c : cases) {
    scene.SetSetting(c.option.key, c.value);
    EXPECT_EQ(ReadOption(scene, c.option), c.expected) << c.option.key << "=" << c.value;
  }
  EXPECT_EQ(ReadOption(scene, option::kScreenWidth), 800);
  EXPECT_EQ(ReadOption(scene, option::kScreenHeight), 600);
  EXPECT_EQ(ReadOption(scene, option::kPosition), 0);
  EXPECT_FLOAT_EQ(ReadOption(scene, option::kMusicVolume), 0.0f);
  scene.SetSetting("SoundVolume", "0.75");
  EXPECT_FLOAT_EQ(ReadOption(scene, option::kSoundVolume), 0.75f);
  scene.SetSetting("Gamma", "bright");
  EXPECT_FLOAT_EQ(ReadOption(scene, option::kGamma), 0.0f);
  EXPECT_EQ(ReadOption(scene, option::kPlayerName), "");
}

TEST(GameOptions, WritesGoToTheOptionsSectionOfTheFileAndToMemory) {
  ScratchDirectory scratch;
  ScratchDirectory::Write("Config.ini", "[VIDEO]\nScreenWidth=1024\n");
  {
    qorScene scene;
    EXPECT_EQ(ReadOption(scene, option::kScreenWidth), 1024);
    WriteOption(scene, option::kShowBoard, false);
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
  EXPECT_EQ(reread.GetSetting("ScreenWidth"), "1024");
}
