// The tutorial as it ships: every page the index names opens with a title and a text, every
// picture it names was generated and fits the page, and what the window shows is what was drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../core/SceneTestUtil.h"
#include "ContentTestUtil.h"
#include "frontend/CTutorialWindow.h"
#include "gui/CGUIButton.h"
#include "gui/CGUILabel.h"

namespace {

// The picture lines of a page file: from its third line to the first empty one.
std::vector<std::string> PictureLines(const std::string& page) {
  std::string path = page;
  for (char& c : path)
    if (c == '\\') c = '/';
  std::ifstream in(std::filesystem::path(QOR_DATA_DIR) / path);
  std::vector<std::string> lines;
  std::string line;
  for (int skip = 0; skip < 2 && std::getline(in, line); ++skip) {
  }
  while (std::getline(in, line) && !line.empty()) lines.push_back(line);
  return lines;
}

class TutorialContentTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    content_test::LinkRunFolders();
    std::filesystem::create_directory_symlink(QOR_DATA_DIR "/Tutorial", "Tutorial");
    MakeScene();
    MakeDevice(800, 600);
  }
};

TEST_F(TutorialContentTest, EveryPageHasItsTitleTextAndEveryPicture) {
  CTutorialWindow tutorial(scene.get());
  ASSERT_GE(tutorial.pages.size(), 12u);
  for (size_t i = 0; i < tutorial.pages.size(); ++i) {
    SCOPED_TRACE(tutorial.pages[i]);
    tutorial.currentPage = static_cast<int>(i);
    ASSERT_TRUE(tutorial.BuildPage(scene.get()));
    ASSERT_EQ(tutorial.children.size(), 5u);
    EXPECT_FALSE(dynamic_cast<CGUILabel*>(tutorial.children[0])->text.empty());
    const std::string& text = dynamic_cast<CGUILabel*>(tutorial.children[2])->text;
    EXPECT_GT(text.size(), 200u);
    EXPECT_LT(text.size(), 400u) << "eight lines of the page's text or so, clear of the pictures";
    auto* pictures = dynamic_cast<CGUIWindow*>(tutorial.children[3]);
    EXPECT_EQ(pictures->children.size(), PictureLines(tutorial.pages[i]).size());
    for (CGUIObject* picture : pictures->children) EXPECT_LE(picture->height, 150);
  }
  for (const std::string& line : Log()) EXPECT_EQ(line.find("Tutorial:"), std::string::npos) << line;
}

// The first page's start position, drawn by the window: a1 is dark walnut, a8 light parchment.
TEST_F(TutorialContentTest, TheBoardPictureShowsWithItsDarkCornerAtTheLowerLeft) {
  CTutorialWindow tutorial(scene.get());
  ASSERT_FALSE(tutorial.pages.empty());
  tutorial.Show(scene.get());
  tutorial.BuildPage(scene.get());
  tutorial.LayoutChildren();
  IDirect3DDevice8* device = scene->GetDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  tutorial.Render(device, scene.get(), nullptr);
  device->EndScene();
  auto* pictures = dynamic_cast<CGUIWindow*>(tutorial.children[3]);
  ASSERT_FALSE(pictures->children.empty());
  const CGUIObject* board = pictures->children[0];
  ASSERT_EQ(board->width, 128);
  const std::vector<D3DCOLOR> frame = BackBuffer();
  auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * 800 + x]; };
  auto brightness = [](D3DCOLOR c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
  // Near the corner of each corner square, clear of the pieces and the inlay lines.
  const D3DCOLOR a1 = at(board->x + 3, board->y + 124), a8 = at(board->x + 3, board->y + 3);
  EXPECT_LT(brightness(a1), 300u) << std::hex << a1;
  EXPECT_GT(brightness(a8), 400u) << std::hex << a8;
}

}  // namespace
