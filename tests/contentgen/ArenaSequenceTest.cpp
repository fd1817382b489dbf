// Arenas played one after another in one run, as a player goes back to the menu and picks the
// next: each one shows the board and its figures as the first game did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../core/TempDirectory.h"
#include "ContentTestUtil.h"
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

}  // namespace
