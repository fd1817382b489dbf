#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ScratchDirectory.h"
#include "platform/PathResolver.h"
#include "platform/crt/CrtFile.h"

namespace fs = std::filesystem;

class PathResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("textures/gui");
    ScratchDirectory::Write("textures/gui/guibar.TGA", "x");
  }
  ScratchDirectory scratch;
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
  ScratchDirectory::Write("textures/gui/late.TGA", "y");
  EXPECT_EQ(ResolvePath("textures\\gui\\Late.tga"), "textures/gui/late.TGA");
}

TEST_F(PathResolverTest, TextModeReadsDropCarriageReturnsBeforeLineFeeds) {
  ScratchDirectory::Write("Config.ini", "[OPTIONS]\r\nGamma=1\r\nlone\rcr\r");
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

TEST_F(PathResolverTest, AFolderDoesNotOpenAsAFile) {
  fs::create_directories("Scripts");
  for (const char* mode : {"r", "rb"}) EXPECT_EQ(crt::fopen("scripts", mode), nullptr) << mode;
}
