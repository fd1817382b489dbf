// The front end's message box, as the game opens it one text after another, on pixels.
#include <gtest/gtest.h>

#include "GameTestUtil.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CTarvaneErrorMessage.h"
#include "frontend/Localization.h"
#include "gui/CGUILabel.h"

namespace {

class MessageBoxTest : public GameTest {
 protected:
  CTarvaneErrorMessage* Box() { return gui->FindWindow<CTarvaneErrorMessage>("CTarvaneErrorMessage"); }
  // Pixels of the message's white text in the band of its line `line` (from 0).
  int TextPixelsOnLine(int line) {
    const CGUILabel& message = *Box()->message;
    const std::vector<D3DCOLOR> pixels = BackBuffer();
    int count = 0;
    for (int py = message.y + line * message.glyphHeight; py < message.y + (line + 1) * message.glyphHeight; ++py)
      for (int px = message.x; px < message.x + message.width; ++px) {
        const D3DCOLOR c = pixels[static_cast<size_t>(py) * kWidth + static_cast<size_t>(px)];
        count += (c & 0xFF) > 0xE0 && (c >> 8 & 0xFF) > 0xE0 && (c >> 16 & 0xFF) > 0xE0;
      }
    return count;
  }
};

TEST_F(MessageBoxTest, ATwoLineTextAfterAOneLineBoxShowsBothLines) {
  ShowMessageBox(scene.get(), "Session terminated.", "Ok", false);
  Frame();
  EXPECT_EQ(Box()->message->height, 19);
  ShowMessageBox(scene.get(), "Waiting for other player to be connected", "Cancel", true);
  Frame();
  EXPECT_EQ(Box()->message->height, 2 * 19);
  EXPECT_EQ(Box()->height, 80 + 2 * 19) << "the window grows with its text";
  EXPECT_GT(TextPixelsOnLine(0), 0);
  EXPECT_GT(TextPixelsOnLine(1), 0) << "\"be connected\" is shown";
  ShowMessageBox(scene.get(), "Session terminated.", "Ok", false);
  Frame();
  EXPECT_EQ(Box()->height, 80 + 19) << "and shrinks again";
}

// The box translates its button's caption, whoever opens it: the lost session's "Ok" too.
TEST_F(MessageBoxTest, TheButtonShowsItsCaptionInThePlayersLanguage) {
  WriteFile("Language/Test.txt", "Ok=Aye\nCancel=Nay\n");
  LoadLocalization("Language\\Test.txt");
  const struct English {
    ~English() { LoadLocalization(nullptr); }
  } english;
  game->EndSession(scene.get(), "the test ends it");
  EXPECT_EQ(Box()->button->GetText(), "Aye");
  ShowMessageBox(scene.get(), "Waiting", Translate("Cancel"), true);
  EXPECT_EQ(Box()->button->GetText(), "Nay") << "a caption translated already stays";
}

}  // namespace

