// Every window the game builds, in every language it ships, with the generated pictures and at
// 800 x 600: each text is drawn inside its control, inside every window around it and clear of
// the controls beside it, no button, field or list reaches under a frame's side bars or out of a
// window around it, and every tutorial page's text fits its label.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../frontend/GameTestUtil.h"
#include "ContentTestUtil.h"
#include "ShippedLanguages.h"
#include "frontend/CGUIBorder.h"
#include "frontend/CGUIFrameWindow.h"
#include "frontend/CGUIScrollList.h"
#include "frontend/CGUISlider.h"
#include "frontend/CLoadGameWindow.h"
#include "frontend/CNewGameWindow.h"
#include "frontend/CSaveGameWindow.h"
#include "frontend/CTutorialWindow.h"
#include "frontend/Localization.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIMenuItem.h"
#include "gui/CMessageEngine.h"

namespace {

namespace fs = std::filesystem;

// The room a label leaves beside its wrapped lines.
constexpr int32_t kWrapMargin = 20;
// How far a frame's side bars reach in from its edges.
constexpr int32_t kFrameBar = 17;

struct Box {
  int32_t left, top, right, bottom;
  bool HoldsAcross(const Box& inner) const { return inner.left >= left && inner.right <= right; }
  bool Holds(const Box& inner) const { return HoldsAcross(inner) && inner.top >= top && inner.bottom <= bottom; }
  bool Meets(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
};

Box boxOf(const CGUIObject& control) {
  return {control.x, control.y, control.x + control.width, control.y + control.height};
}

// Where a window lets its children draw.
Box clientOf(const CGUIObject& control) {
  Box box = boxOf(control);
  if (const auto* window = dynamic_cast<const CGUIWindow*>(&control); window && window->titleBar)
    box.top += CGUIWindow::kTitleBand;
  return box;
}

// Between a framed window's side bars, which are drawn over whatever reaches under them.
Box insideBars(const CGUIObject& frame) {
  const Box box = boxOf(frame);
  return {box.left + kFrameBar, box.top, box.right - kFrameBar, box.bottom};
}

// Buttons, check boxes, fields, sliders and lists: a control whose outline shows.
bool drawsItsBox(const CGUIObject& control) {
  return dynamic_cast<const CGUIMenuItem*>(&control) || dynamic_cast<const CGUISlider*>(&control) ||
         dynamic_cast<const CGUIScrollList*>(&control) || dynamic_cast<const CGUIBorder*>(&control);
}

// Where an unwrapped label draws its line, as the label places it.
Box labelLine(const CGUILabel& label) {
  const auto span = static_cast<int32_t>(label.text.size()) * label.advance;
  int32_t left = label.x + label.width / 2 - span / 2;
  if (label.alignment & CGUILabel::kAlignLeft) left = label.x + 4;
  if (label.alignment & CGUILabel::kAlignRight) left = label.x + label.width - span;
  return {left, label.y, left + span, label.y + label.glyphHeight};
}

// Where a text item draws its caption, as the item places it.
Box Caption(const CGUIMenuItem& item) {
  const auto span = static_cast<int32_t>(item.name.size()) * item.advance;
  const int32_t left = item.x + item.width / 2 - span / 2 - item.advance / 3;
  const int32_t top = item.y + item.height / 2 - item.glyphHeight / 2;
  return {left, top, left + span, top + item.glyphHeight};
}

// The height the label's wrapped text takes, however high the label is.
int32_t wrappedHeight(CGUILabel& label, qorScene* scene) {
  const int32_t height = label.height;
  label.height = 1 << 20;
  const int32_t needed = label.LayoutText(nullptr, scene, nullptr);
  label.height = height;
  return needed;
}

class TextFit {
 public:
  TextFit(qorScene* scene, const Box& screen) : m_scene(scene), m_screen(screen) {}

  void Window(const CGUIObject& window) { Walk(window, {m_screen}, {}); }

  std::vector<std::string> misfits;

 private:
  void Walk(const CGUIObject& control, std::vector<Box> clips, std::vector<Box> frames) {
    if (!control.visible) return;
    if (drawsItsBox(control)) {
      for (const Box& frame : frames)
        if (!frame.HoldsAcross(boxOf(control))) {
          Misfit(control, control.name, "reaches under its window's frame");
          break;
        }
      for (const Box& clip : clips)
        if (!clip.HoldsAcross(boxOf(control))) {
          Misfit(control, control.name, "is cut off by its window");
          break;
        }
    }
    const auto* window = dynamic_cast<const CGUIWindow*>(&control);
    if (auto* list = dynamic_cast<const CGUIScrollList*>(&control)) {
      Rows(*list, clips);
      return;
    }
    if (auto* label = dynamic_cast<CGUILabel*>(const_cast<CGUIObject*>(&control))) {
      Text(*label, clips);
    } else if (auto* item = dynamic_cast<const CGUIMenuItem*>(&control); item && !item->picture) {
      Check(control, Caption(*item), item->name, clips);
      Clear(control, Caption(*item), item->name);
    }
    if (!window) return;
    clips.push_back(clientOf(control));
    if (dynamic_cast<const CGUIFrameWindow*>(&control)) frames.push_back(insideBars(control));
    for (const CGUIObject* child : window->children) Walk(*child, clips, frames);
  }

  // Every choice, not only the one shown.
  void Rows(const CGUIScrollList& list, std::vector<Box> clips) {
    clips.push_back(clientOf(list));
    for (const auto& row : list.items) Text(*row, clips);
  }

  void Text(CGUILabel& label, const std::vector<Box>& clips) {
    if (label.text.empty()) return;
    if (!label.wordWrap) {
      Check(label, labelLine(label), label.text, clips);
      Clear(label, labelLine(label), label.text);
      return;
    }
    // A word wider than the lines the label breaks into stands out of it.
    std::istringstream words(label.text);
    for (std::string word; words >> word;)
      if (static_cast<int32_t>(word.size()) * label.advance > label.width - kWrapMargin)
        Misfit(label, word, "is wider than the label's lines");
    const int32_t needed = wrappedHeight(label, m_scene);
    if (needed > label.height)
      Misfit(label, label.text, "needs " + std::to_string(needed) + " of its " + std::to_string(label.height) + " high");
  }

  void Check(const CGUIObject& control, const Box& text, const std::string& shown, const std::vector<Box>& clips) {
    if (!boxOf(control).Holds(text)) return Misfit(control, shown, "runs out of its control");
    // Scrolled lists move rows out of sight on purpose: only their sides bound a text.
    for (const Box& clip : clips)
      if (!clip.HoldsAcross(text)) return Misfit(control, shown, "runs out of its window");
  }

  void Clear(const CGUIObject& control, const Box& text, const std::string& shown) {
    const auto* siblings = dynamic_cast<const CGUIWindow*>(control.parent);
    if (!siblings) return;
    for (const CGUIObject* other : siblings->children)
      if (other != &control && other->visible && boxOf(*other).Meets(text))
        return Misfit(control, shown, "runs into '" + other->name + "'");
  }

  void Misfit(const CGUIObject& control, const std::string& shown, const std::string& how) {
    std::ostringstream line;
    line << "'" << shown << "' at (" << control.x << ", " << control.y << ") " << control.width << " x "
         << control.height << " " << how;
    misfits.push_back(line.str());
  }

  qorScene* m_scene;
  Box m_screen;
};

class TranslatedLayoutTest : public GameTest, public ::testing::WithParamInterface<LanguageChoice> {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    content_test::LinkRunFolders();
    for (const char* folder : {"Language", "Tutorial"})
      fs::create_directory_symlink(fs::path(QOR_DATA_DIR) / folder, folder);
    MakeScene();
    scene->SetSetting("Language", GetParam().file);
    MakeDevice(kWidth, kHeight);
    StartGame();
  }
  void TearDown() override {
    LoadLocalization(nullptr);
    GameTest::TearDown();
  }

  // Against the computer, where the in-game menu offers everything it has.
  void StartAGame() {
    WriteBoardScript("sands");
    auto* newGame = gui->FindWindow<CNewGameWindow>("NewGame");
    ASSERT_TRUE(newGame->StartLevel(scene.get(), 0, kModePlayerWhite, 0));
    ASSERT_TRUE(FramesUntil([&] { return LevelBoard() && !newGame->IsStarting(); }, 300));
  }

  std::vector<std::string> Misfits(const CGUIObject& window) {
    TextFit fit(scene.get(), {0, 0, kWidth, kHeight});
    fit.Window(window);
    return fit.misfits;
  }
};

TEST_P(TranslatedLayoutTest, EveryWindowsTextsFit) {
  ASSERT_STRNE(Translate("Drokhan v1.1"), "Drokhan v1.1") << "the language file was read";
  StartAGame();
  gui->FindWindow<CSaveGameWindow>("SaveGame")->FillSlots(scene.get());
  gui->FindWindow<CLoadGameWindow>("LoadGame")->FillSlots(scene.get());
  // The overwrite question is made when a save first meets an old one.
  WriteFile("Saved Games/Partie.pgn", "");
  gui->FindWindow<CSaveGameWindow>("SaveGame")->SaveOrConfirm(scene.get(), "Partie");
  ASSERT_NE(gui->FindWindow("Overwrite"), nullptr);
  for (CGUIObject* window : std::vector<CGUIObject*>(gui->GetWindows())) {
    window->Show(scene.get());
    Frame();
    EXPECT_TRUE(window->visible) << window->name;
    EXPECT_EQ(Misfits(*window), std::vector<std::string>{}) << window->name;
    window->Hide(scene.get());
  }
}

// Each message the game shows over a running game, where the game puts it, in letters clear of the
// windows a network game has open beside the board.
TEST_P(TranslatedLayoutTest, EveryGameMessageStaysClearOfTheGameWindows) {
  StartAGame();
  gui->FindWindow("MainMenu")->Hide(scene.get());  // as the menu's NEW GAME leaves it
  const char* const windows[] = {"ChessBoard", "Captured", "Game Status", "Chat"};
  for (const char* window : windows) gui->FindWindow(window)->Show(scene.get());
  const struct {
    const char* text;
    bool result;
  } messages[] = {{"Your turn", false},        {"Computer turn", false},         {"Opponent turn", false},
                  {"Player 1 (white) turn", false}, {"Player 2 (dark) turn", false}, {"You are in check!", false},
                  {"Computer in check!", false}, {"Opponent in check!", false},  {"Player 1 in check!", false},
                  {"Player 2 in check!", false}, {"White to move", false},       {"Black to move", false},
                  {"Castling", false},           {"En Passant", false},          {"Promotion", false},
                  {"Thinking on hint...", false}, {"Nothing to save yet.", false}, {"The game could not be saved.", false},
                  {"Could not load the saved game.", false}, {"White wins!", true}, {"Black wins!", true},
                  {"Game is drawn!", true}};
  std::vector<std::string> misplaced;
  for (const auto& message : messages) {
    const std::string text = Translate(message.text);
    LevelBoard()->ShowGameMessage(scene.get(), text.c_str(), 5.0f, message.result);
    const auto* engine = gui->FindWindow<CMessageEngine>("MessageEngine");
    for (const MessageLetter& letter : engine->letters) {
      const auto left = static_cast<int32_t>(letter.targetX), top = static_cast<int32_t>(letter.targetY);
      // Each letter with its shadow.
      const Box box{left, top, left + letter.width + letter.width / 10, top + letter.height + letter.height / 10};
      if (!Box{0, 0, kWidth, kHeight}.Holds(box)) misplaced.push_back("'" + text + "' off the screen");
      for (const char* name : windows) {
        const CGUIObject& window = *gui->FindWindow(name);
        if (Box{window.x, window.y, window.x + window.width + 5, window.y + window.height + 5}.Meets(box))
          misplaced.push_back("'" + text + "' over " + name);
      }
    }
  }
  misplaced.erase(std::unique(misplaced.begin(), misplaced.end()), misplaced.end());
  EXPECT_EQ(misplaced, std::vector<std::string>{});
}

TEST_P(TranslatedLayoutTest, EveryTutorialPageFits) {
  auto* tutorial = gui->FindWindow<CTutorialWindow>("TutorialWindow");
  ASSERT_GE(tutorial->pages.size(), 12u);
  tutorial->Show(scene.get());
  for (size_t page = 0; page < tutorial->pages.size(); ++page) {
    tutorial->currentPage = static_cast<int>(page);
    Frame();
    EXPECT_EQ(Misfits(*tutorial), std::vector<std::string>{}) << tutorial->pages[page];
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, TranslatedLayoutTest, ::testing::ValuesIn(kShippedLanguages), LanguageTestName);

}  // namespace
