// Arenas played one after another in one run, as a player goes back to the menu and picks the
// next: each one shows the board and its figures as the first game did. And a game played with
// every number of the engine's settings garbled in Config.ini.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "../core/TempDirectory.h"
#include "ContentTestUtil.h"
#include "core/CConsole.h"
#include "core/qorScene.h"
#include "stage/GameStage.h"

namespace {

class ArenaSequence : public InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    // The game's window on no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    content_test::LinkRunFolders();
    std::filesystem::create_directory_symlink(QOR_DATA_DIR "/scripts", "scripts");
    std::filesystem::copy_file(QOR_DATA_DIR "/Config.ini", "Config.ini");
  }
  // The board's middle square row in the game's opening view.
  static contentgen::Rgba BoardMiddle(contentgen::GameStage& stage) {
    stage.Orbit(0, contentgen::GameStage::kOpeningPitch);
    for (int i = 0; i < 5; ++i) stage.Frame();
    contentgen::Image picture = stage.Picture();
    return picture.At(picture.Width() / 2 - 20, picture.Height() * 11 / 20);
  }
};

TEST_F(ArenaSequence, TheSecondGameShowsTheBoardAsTheFirstDid) {
  contentgen::GameStage stage(320, 240);
  ASSERT_TRUE(stage.Open(false));
  ASSERT_TRUE(stage.Enter("sands"));
  const contentgen::Rgba first = BoardMiddle(stage);
  ASSERT_TRUE(stage.Enter("ruin"));
  const contentgen::Rgba second = BoardMiddle(stage);
  ASSERT_TRUE(stage.Enter("sands"));
  const contentgen::Rgba again = BoardMiddle(stage);
  for (const contentgen::Rgba& c : {first, second, again}) EXPECT_LT(c.r + c.g + c.b, 2.4f) << c.r << " " << c.g << " " << c.b;
  EXPECT_NEAR(first.r, again.r, 0.1f);
  EXPECT_NEAR(first.g, again.g, 0.1f);
}

const std::map<std::string, std::string> kGarbled = {
    {"ScreenWidth", "nan"},        {"ScreenHeight", "inf"},       {"TempRSWidth", "1e999"},
    {"TempRSHeight", "-1e999"},    {"MaxDecaledShadows", "text"}, {"MaxProjectedShadows", "\x01\xFE\x80junk\x7F"},
    {"FlySpeed", "nan"},           {"gravity", "-1e999"},         {"VideoWidth", "inf"},
    {"VideoHeight", "text"},       {"VideoBrightness", "1e999"},  {"VideoContrast", "-1e999"},
    {"GodRays", "inf"},            {"TimeSpeed", "nan"},          {"TrafficDensity", "1e999"},
    {"Console_X1Y1_ARGB", "text"}, {"Console_X2Y2_ARGB", "\x01\xFE\x80junk\x7F"},
};

// The shipped Config.ini with the garbled keys in place of its own.
std::string garbledConfig() {
  std::istringstream shipped(content_test::ReadBytes(QOR_DATA_DIR "/Config.ini"));
  std::string config, line;
  while (std::getline(shipped, line))
    if (!kGarbled.count(line.substr(0, line.find('=')))) config += line + "\n";
  for (const auto& [key, value] : kGarbled) config += key + "=" + value + "\n";
  return config;
}

class GarbledSettings : public ArenaSequence {
 protected:
  void SetUp() override {
    ArenaSequence::SetUp();
    WriteFile("Config.ini", garbledConfig());
  }
};

TEST_F(GarbledSettings, TheGameStartsAndDrawsAnArenaWithEveryEngineNumberGarbled) {
  contentgen::GameStage stage(320, 240);
  ASSERT_TRUE(stage.Open(false));
  ASSERT_TRUE(stage.Enter("sands"));
  const contentgen::Rgba board = BoardMiddle(stage);
  EXPECT_GT(board.r + board.g + board.b, 0.1f);
  EXPECT_LT(board.r + board.g + board.b, 2.4f);
  // What the start and the game read, each said once.
  const auto& lines = stage.Scene().GetConsole()->GetLines();
  for (const char* key : {"TempRSWidth", "TempRSHeight", "MaxDecaledShadows", "MaxProjectedShadows", "gravity",
                          "Console_X1Y1_ARGB", "Console_X2Y2_ARGB"}) {
    const std::string said = std::string("Settings: ") + key + " \"";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(said, 0) == 0; }), 1)
        << key;
  }
}

}  // namespace
