// The tutorial as it ships, in every language: every page the index names opens with a title and
// a text, every picture it names was generated and fits the page, and what the window shows is
// what was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "../core/SceneTestUtil.h"
#include "ContentTestUtil.h"
#include "ShippedLanguages.h"
#include "frontend/CTutorialWindow.h"
#include "frontend/Localization.h"
#include "gui/CGUIButton.h"
#include "gui/CGUILabel.h"

namespace {

std::vector<std::string> Lines(const std::string& enginePath) {
  std::string path = enginePath;
  for (char& c : path)
    if (c == '\\') c = '/';
  std::ifstream in(std::filesystem::path(QOR_DATA_DIR) / path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The picture lines of a page file: from its third line to the first empty one.
std::vector<std::string> pictureLines(const std::string& page) {
  std::vector<std::string> lines = Lines(page);
  lines.erase(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(2, std::ssize(lines)));
  lines.erase(std::find(lines.begin(), lines.end(), ""), lines.end());
  return lines;
}

// Each language the game ships, its tutorial read through the index its file names.
class TutorialContentTest : public SceneTest, public ::testing::WithParamInterface<LanguageChoice> {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    content_test::LinkRunFolders();
    for (const char* folder : {"Tutorial", "Language"})
      std::filesystem::create_directory_symlink(std::filesystem::path(QOR_DATA_DIR) / folder, folder);
    LoadLocalization(GetParam().file);
    MakeScene();
    MakeDevice(800, 600);
  }
  void TearDown() override {
    LoadLocalization(nullptr);
    SceneTest::TearDown();
  }
  bool English() const { return std::string_view(GetParam().file) == kShippedLanguages[0].file; }
  void Next(CTutorialWindow& tutorial) {
    CGUIObject* next = tutorial.FindByName(Translate("Next"));
    ASSERT_NE(next, nullptr);
    tutorial.OnEvent(scene.get(), {next, kGUIEventClick, next->id});
  }
};

TEST_P(TutorialContentTest, EveryPageTurnedToHasItsTitleTextAndTheEnglishPagesPictures) {
  const std::vector<std::string> english = Lines("Tutorial\\index.txt");
  CTutorialWindow tutorial(scene.get());
  ASSERT_GE(english.size(), 12u);
  ASSERT_EQ(tutorial.pages.size(), english.size());
  EXPECT_EQ(English(), tutorial.pages == english) << "a page of each language's own";
  tutorial.Show(scene.get());
  for (size_t i = 0; i < english.size(); ++i) {
    SCOPED_TRACE(tutorial.pages[i]);
    ASSERT_EQ(tutorial.currentPage, static_cast<int>(i));
    ASSERT_TRUE(tutorial.BuildPage(scene.get()));
    ASSERT_EQ(tutorial.children.size(), 5u);
    EXPECT_FALSE(dynamic_cast<CGUILabel*>(tutorial.children[0])->text.empty());
    const std::string& text = dynamic_cast<CGUILabel*>(tutorial.children[2])->text;
    EXPECT_GT(text.size(), 200u);
    EXPECT_LT(text.size(), 400u) << "eight lines of the page's text or so, clear of the pictures";
    EXPECT_EQ(English(), text == Lines(english[i]).at(1));
    auto* pictures = dynamic_cast<CGUIWindow*>(tutorial.children[3]);
    EXPECT_EQ(pictureLines(tutorial.pages[i]), pictureLines(english[i]));
    EXPECT_EQ(pictures->children.size(), pictureLines(english[i]).size()) << "every picture shown";
    for (CGUIObject* picture : pictures->children) EXPECT_LE(picture->height, 150);
    Next(tutorial);
  }
  EXPECT_EQ(tutorial.currentPage, 0) << "after the last page, the first";
  for (const std::string& line : Log()) EXPECT_EQ(line.find("Tutorial:"), std::string::npos) << line;
}

// A page that names a control names it by its caption in the page's language.
TEST_P(TutorialContentTest, EveryPageNamesTheControlsByTheirCaptions) {
  const struct {
    const char* page;
    std::vector<const char*> captions;
  } pages[] = {{"playing.txt", {"NEW GAME", "NETWORK GAME"}},
               {"board2d.txt", {"Show board", "Show captured", "Show game status"}},
               {"saving.txt", {"Save Game", "Save", "LOAD GAME", "Load Game", "Load"}}};
  CTutorialWindow tutorial(scene.get());
  for (const auto& page : pages) {
    const auto found = std::find_if(tutorial.pages.begin(), tutorial.pages.end(),
                                    [&](const std::string& path) { return path.ends_with(page.page); });
    ASSERT_NE(found, tutorial.pages.end()) << page.page;
    const std::string text = Lines(*found).at(1);
    for (const char* caption : page.captions)
      EXPECT_NE(text.find(Translate(caption)), std::string::npos) << *found << " names " << Translate(caption);
  }
}

// The first page's start position, drawn by the window: a1 is dark walnut, a8 light parchment.
TEST_P(TutorialContentTest, TheBoardPictureShowsWithItsDarkCornerAtTheLowerLeft) {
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

INSTANTIATE_TEST_SUITE_P(Shipped, TutorialContentTest, ::testing::ValuesIn(kShippedLanguages), LanguageTestName);

}  // namespace
