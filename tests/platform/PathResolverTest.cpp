#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/PathResolver.h"
#include "platform/crt/CrtFile.h"

namespace fs = std::filesystem;

class PathResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("qor_paths_" + std::to_string(std::random_device{}()));
    fs::remove_all(root);
    fs::create_directories(root / "textures" / "gui");
    std::ofstream(root / "textures" / "gui" / "guibar.TGA") << "x";
    previous = fs::current_path();
    fs::current_path(root);
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(root);
  }
  fs::path root, previous;
};

TEST_F(PathResolverTest, MatchesEachComponentIgnoringCase) {
  EXPECT_EQ(ResolvePath("Textures\\GUI\\GUIBar.tga"), "textures/gui/guibar.TGA");
  EXPECT_EQ(ResolvePath(".\\textures\\gui\\GUIBAR.TGA"), "textures/gui/guibar.TGA");
  EXPECT_EQ(ResolvePath("textures//gui/./guibar.tga"), "textures/gui/guibar.TGA");
}

TEST_F(PathResolverTest, KeepsMissingComponentsAsGiven) {
  EXPECT_EQ(ResolvePath("Textures\\New\\Pic.tga"), "textures/New/Pic.tga");
  EXPECT_EQ(ResolvePath("Saved Games\\a.pgn"), "Saved Games/a.pgn");
}

TEST_F(PathResolverTest, SeesFilesCreatedAfterALookup) {
  EXPECT_EQ(ResolvePath("textures\\gui\\Late.tga"), "textures/gui/Late.tga");
  std::ofstream(root / "textures" / "gui" / "late.TGA") << "y";
  EXPECT_EQ(ResolvePath("textures\\gui\\Late.tga"), "textures/gui/late.TGA");
}

TEST_F(PathResolverTest, TextModeReadsDropCarriageReturnsBeforeLineFeeds) {
  std::ofstream("Config.ini", std::ios::binary) << "[OPTIONS]\r\nGamma=1\r\nlone\rcr\r";
  FILE* text = crt::fopen("CONFIG.INI", "r");
  ASSERT_NE(text, nullptr);
  char buffer[64] = {};
  size_t count = fread(buffer, 1, sizeof buffer, text);
  fclose(text);
  EXPECT_EQ(std::string(buffer, count), "[OPTIONS]\nGamma=1\nlone\rcr\r");

  FILE* binary = crt::fopen("config.ini", "rb");
  ASSERT_NE(binary, nullptr);
  count = fread(buffer, 1, sizeof buffer, binary);
  fclose(binary);
  EXPECT_EQ(count, 28u);
}
