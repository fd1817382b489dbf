// The tutorial window: its index and pages read from files, pages turned round both ways with
// every control of the page before deleted, pictures at their own size, and a missing index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestUtil.h"
#include "frontend/CTutorialWindow.h"
#include "gui/CGUIButton.h"
#include "gui/CGUILabel.h"

namespace {

// An uncompressed 32-bit TGA of one grey.
std::string Picture(int width, int height) {
  // The first 18 bytes are the TGA header. Fields not set below stay zero, so there is no
  // identification text, no palette and no offset.
  std::string tga(18, '\0');
  tga[2] = 2;
  // Sizes are 16-bit values with the low byte first: a width of 128 becomes 0x80, 0x00.
  tga[12] = char(width & 0xFF), tga[13] = char(width >> 8), tga[14] = char(height & 0xFF), tga[15] = char(height >> 8);
  tga[16] = 32;
  // The low four bits announce 8 bits of alpha, and bit 5 puts the first row at the top.
  tga[17] = 0x28;
  tga.append(static_cast<size_t>(width) * height * 4, char(200));
  return tga;
}

class TutorialWindowTest : public GameTest {
 protected:
  // The index and pages first: the game reads them when it builds the window.
  void SetUp() override {
    // Starts from SceneTest's set-up instead of GameTest's, so that WriteFiles can run before
    // StartGame.
    SceneTest::SetUp();
    MakeScene();
    MakeDevice(kWidth, kHeight);
    WriteFiles();
    StartGame();
  }
  // Virtual so that a derived fixture can start the same game with other files, or none.
  virtual void WriteFiles() {
    // The blank line stands before four.txt on purpose: reading ends there, so that page must not
    // appear.
    WriteFile("Tutorial/index.txt", "Tutorial\\one.txt\nTutorial\\two.txt\nTutorial\\three.txt\n\nTutorial\\four.txt\n");
    // A page is its title, its text, then picture names without extension. No file is written for
    // pics\missing.
    WriteFile("Tutorial/one.txt", "First page\nThe text of the first page.\npics\\big\npics\\missing\npics\\small\n");
    WriteFile("Tutorial/two.txt", "Only a title");
    // The blank line between the two names ends the picture list, so small is not shown on this
    // page.
    WriteFile("Tutorial/three.txt", "Third page\nThe third text.\npics\\big\n\npics\\small\n");
    WriteFile("Tutorial/four.txt", "Left out\n");
    std::filesystem::create_directories("pics");
    WriteFile("pics/big.tga", Picture(128, 128));
    WriteFile("pics/small.tga", Picture(64, 32));
  }
  CTutorialWindow* Tutorial() { return gui->FindWindow<CTutorialWindow>("TutorialWindow"); }
  // A failed ASSERT_TRUE leaves this helper but not the calling test. The frame run at the end
  // comes before the tests read the page's controls.
  void Open() {
    ClickOn("MainMenu", "TUTORIAL");
    ASSERT_TRUE(Shown("TutorialWindow"));
    Frame();
  }
  // The built page's controls, in order: labels by their text, buttons and panels by kind.
  std::vector<std::string> Page() {
    std::vector<std::string> controls;
    for (CGUIObject* child : Tutorial()->children) {
      // The first cast that fits names the control. One that fits none is left out, so positions
      // here match those in children as long as each child is of a known kind.
      if (auto* label = dynamic_cast<CGUILabel*>(child))
        controls.push_back("label " + label->text);
      else if (dynamic_cast<CGUIButton*>(child))
        controls.push_back("button");
      else if (auto* panel = dynamic_cast<CGUIWindow*>(child))
        controls.push_back("panel " + std::to_string(panel->width) + "x" + std::to_string(panel->height) + " of " +
                           std::to_string(panel->children.size()));
    }
    return controls;
  }
};

TEST_F(TutorialWindowTest, TheIndexEndsAtItsFirstEmptyLineAndIsLogged) {
  EXPECT_EQ(Tutorial()->pages, (std::vector<std::string>{"Tutorial\\one.txt", "Tutorial\\two.txt", "Tutorial\\three.txt"}));
  EXPECT_EQ(Count("Index size: 3"), 1);
  EXPECT_EQ(Count("1. Tutorial\\one.txt"), 1);
  EXPECT_EQ(Count("3. Tutorial\\three.txt"), 1);
}

TEST_F(TutorialWindowTest, APageIsATitleASeparatorItsTextItsPicturesAndTheButtons) {
  Open();
  // The missing picture is left out; the row is each width plus 4 wide and 150 high.
  EXPECT_EQ(Page(), (std::vector<std::string>{"label First page", "button", "label The text of the first page.",
                                              "panel 200x150 of 2", "panel 286x38 of 3"}));
  // The children stand in the order Page lists them: title, separator, text, picture row, buttons.
  CGUIObject* title = Tutorial()->children[0];
  EXPECT_EQ(title->width, 566);
  EXPECT_EQ(Tutorial()->children[1]->width, 542);
  EXPECT_EQ(Tutorial()->children[2]->height, 151);
  CGUIWindow* pictures = dynamic_cast<CGUIWindow*>(Tutorial()->children[3]);
  EXPECT_EQ(pictures->children[0]->width, 128);
  EXPECT_EQ(pictures->children[1]->width, 64);
  EXPECT_EQ(pictures->children[1]->height, 32);
}

TEST_F(TutorialWindowTest, PagesTurnRoundBothWaysAndEachTurnDeletesThePageBefore) {
  Open();
  // Baseline for the leak check at the end, taken while the page with two pictures stands.
  const size_t firstPage = Tutorial()->OwnedControlCount();
  // Turning back from page 0 wraps to 2, the last of three.
  ClickOn("TutorialWindow", "Prev");
  Frame();
  EXPECT_EQ(Tutorial()->currentPage, 2);
  EXPECT_EQ(Page().front(), "label Third page");
  EXPECT_EQ(Page()[3], "panel 132x150 of 1") << "a blank line ends the pictures";
  ClickOn("TutorialWindow", "Next");
  Frame();
  EXPECT_EQ(Tutorial()->currentPage, 0);
  ClickOn("TutorialWindow", "Next");
  Frame();
  // A page with only a title.
  EXPECT_EQ(Page(), (std::vector<std::string>{"label Only a title", "button", "label ", "panel 0x150 of 0",
                                              "panel 286x38 of 3"}));
  // Six turns are two whole rounds of the three pages, so the index comes back to 1. Controls left
  // over from a turn would add up in the count below.
  for (int turn = 0; turn < 6; ++turn) {
    ClickOn("TutorialWindow", "Next");
    Frame();
  }
  EXPECT_EQ(Tutorial()->currentPage, 1);
  EXPECT_EQ(Tutorial()->OwnedControlCount(), firstPage - 2) << "two pictures fewer than the first page, no more";
}

TEST_F(TutorialWindowTest, CancelKeepsThePageForTheNextOpening) {
  Open();
  ClickOn("TutorialWindow", "Prev");
  Frame();
  // The address is kept because a rebuilt title would have the same text and could not be told
  // apart by it.
  CGUIObject* title = Tutorial()->children[0];
  ClickOn("TutorialWindow", "Cancel");
  EXPECT_FALSE(Shown("TutorialWindow"));
  EXPECT_TRUE(Shown("MainMenu"));
  Open();
  EXPECT_EQ(Tutorial()->builtPage, 2);
  EXPECT_EQ(Tutorial()->children[0], title) << "not rebuilt";
  // Asked again for the page that already stands, BuildPage reports that it built nothing.
  EXPECT_FALSE(Tutorial()->BuildPage(scene.get()));
}

class TutorialWithoutIndexTest : public TutorialWindowTest {
 protected:
  // SetUp calls this override, so the game starts without an index, pages or pictures.
  void WriteFiles() override {}
};

TEST_F(TutorialWithoutIndexTest, OnlyTheButtonsAndTurningChangesNothing) {
  EXPECT_TRUE(Tutorial()->pages.empty());
  EXPECT_EQ(Count("Index size: 0"), 0);
  Open();
  EXPECT_EQ(Page(), std::vector<std::string>{"panel 286x38 of 3"});
  // With an empty page list there is no index to wrap to, in either direction.
  ClickOn("TutorialWindow", "Next");
  ClickOn("TutorialWindow", "Prev");
  Frame();
  EXPECT_EQ(Page(), std::vector<std::string>{"panel 286x38 of 3"});
}

}  // namespace
