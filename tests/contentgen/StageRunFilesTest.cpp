// The engine's stages in a run directory that holds a player's settings and log: once a stage
// has ended, its scene having saved every window's settings and its level having started the
// log afresh, both are the bytes they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "../platform/ScratchDirectory.h"
#include "ContentTestUtil.h"
#include "core/qorScene.h"
#include "script/CScriptSystem.h"
#include "stage/EngineStage.h"
#include "stage/GameStage.h"

namespace {

constexpr char kPlayersLog[] = "the last game the player ran\n";

class StageInRunDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    content_test::LinkRunFolders();
    std::filesystem::create_directory_symlink(QOR_DATA_DIR "/scripts", "scripts");
    std::filesystem::copy_file(QOR_DATA_DIR "/Config.ini", "Config.ini");
    ScratchDirectory::Write("stderr.txt", kPlayersLog);
  }
  void ExpectFoundAsTheyWere() {
    EXPECT_EQ(ScratchDirectory::Read("Config.ini"), content_test::ReadBytes(QOR_DATA_DIR "/Config.ini"));
    EXPECT_EQ(ScratchDirectory::Read("stderr.txt"), kPlayersLog);
  }

  ScratchDirectory scratch;
};

// As arena_frame measures an arena bare and preview draws one without the game's windows.
TEST_F(StageInRunDirectory, AGameWithItsOptionsChangedInMemoryLeavesThemUnsaved) {
  {
    contentgen::GameStage stage(160, 120);
    ASSERT_TRUE(stage.Open(false));
    stage.Scene().GetScriptSystem()->SetGlobalNumber("SPECIALFX", 0);
    ASSERT_TRUE(stage.Enter("sands"));
  }
  ExpectFoundAsTheyWere();
}

// As contentgen draws the menu picture inside the run directory.
TEST_F(StageInRunDirectory, AModelStageLeavesThePlayersLog) {
  {
    contentgen::EngineStage stage(64, 64);
    ASSERT_TRUE(stage.Open());
  }
  ExpectFoundAsTheyWere();
}

}  // namespace
