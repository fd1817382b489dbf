// The main menu's backdrop as contentgen drew it through the engine: the game's title above
// both sides' figures on the board.
#include <gtest/gtest.h>

#include <memory>

#include "ContentTestUtil.h"
#include "gui/GUIPicture.h"

namespace {

struct Counts {
  int gold = 0, blue = 0, crimson = 0, lightSquare = 0, darkSquare = 0, sampled = 0;
};

// Colours counted over a band of rows (top row first), every second pixel each way.
Counts countColours(const uint32_t* pixels, int width, int height, int top, int bottom) {
  Counts counts;
  for (int y = top; y < bottom; y += 2)
    for (int x = 0; x < width; x += 2) {
      uint32_t c = pixels[size_t(height - 1 - y) * size_t(width) + size_t(x)];
      int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255), luma = (r * 3 + g * 6 + b) / 10;
      ++counts.sampled;
      counts.gold += r > 140 && g * 100 > r * 50 && g * 100 < r * 85 && b * 100 < r * 40;
      counts.blue += b > 90 && b > r + 50 && b > g + 25;                 // White's tunics and robes
      counts.crimson += r > 100 && r > g * 5 / 2 && r > b * 5 / 2;       // Black's cloth
      counts.lightSquare += luma > 170 && r - b < 70;
      counts.darkSquare += luma < 70;
    }
  return counts;
}

TEST(MenuPicture, ShowsTheTitleBothArmiesAndTheBoard) {
  std::string path = (content_test::RunDirectory() / "Textures" / "pics" / "logo.jpg").string();
  uint32_t width = 0, height = 0;
  std::unique_ptr<uint32_t[]> pixels;
  ASSERT_TRUE(LoadPictureFile(path.c_str(), width, height, pixels));
  ASSERT_EQ(width, 1024u);
  ASSERT_EQ(height, 768u);
  int w = int(width), h = int(height);
  Counts title = countColours(pixels.get(), w, h, 0, h / 4);
  Counts figures = countColours(pixels.get(), w, h, h / 3, h * 2 / 3);
  Counts board = countColours(pixels.get(), w, h, h * 2 / 3, h);
  EXPECT_GT(title.gold, title.sampled / 40);
  EXPECT_LT(figures.gold, title.gold / 4) << "the title stands above the figures";
  EXPECT_GT(figures.blue, 100);
  EXPECT_GT(figures.crimson, 100);
  EXPECT_GT(board.lightSquare, board.sampled / 8);
  EXPECT_GT(board.darkSquare, board.sampled / 8);
}

}  // namespace
