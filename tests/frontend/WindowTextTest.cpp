// The text of every window stays inside its frame, in every shipped language and at the two
// smallest screen sizes, as the text would be drawn: each glyph cell where its control puts it,
// cut where the control and the windows around it cut it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "GameTestUtil.h"
#include "frontend/CGUIFrameWindow.h"
#include "frontend/CChatWindow.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CLoadGameWindow.h"
#include "frontend/CSaveGameWindow.h"
#include "frontend/CTarvaneErrorMessage.h"
#include "frontend/CTarvaneOptions.h"
#include "frontend/Localization.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIWindow.h"
#include "gui/CMessageEngine.h"
#include "gui/GUIRect.h"

namespace {

namespace fs = std::filesystem;

// The width of the frame's bars: text on them is text over the frame.
constexpr int32_t kFrameBar = 17;

// The first rect is taken by value, so clipping changes the copy and the caller's rect stays as it
// was.
GUIRect intersect(GUIRect a, const GUIRect& b) {
  ClipRectTo(a, &b);
  return a;
}
// Sizes below zero count as empty too, since this is used on the result of intersect to tell
// whether two rects meet.
bool IsEmpty(const GUIRect& r) { return r.width <= 0 || r.height <= 0; }
// Shared edges count as inside: a rect lies inside itself.
bool Inside(const GUIRect& inner, const GUIRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}
std::string describe(const GUIRect& r) {
  std::ostringstream out;
  out << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
  return out.str();
}

// What a window lets its children draw in.
GUIRect clientOf(const CGUIWindow& window) {
  GUIRect client = window.GetRect();
  if (window.titleBar) {
    // The top moves down by as much as the height shrinks, so the bottom edge stays in place.
    client.y += CGUIWindow::kTitleBand;
    client.height -= CGUIWindow::kTitleBand;
  }
  return client;
}

// A line of `length` glyphs from `left`, as DrawGUIText lays it.
GUIRect Line(int32_t left, int32_t top, size_t length, int32_t advance, int32_t glyphWidth, int32_t glyphHeight) {
  // The last glyph takes its full cell instead of an advance: 4 glyphs with advance 10 and width
  // 17 are 3 * 10 + 17 = 47 wide. The length is made signed before 1 is taken from it, so a length
  // of 0 does not wrap round.
  const auto n = static_cast<int32_t>(length);
  return {left, top, (n - 1) * advance + glyphWidth, glyphHeight};
}

// Where a control's text is drawn, before any clipping; empty for a control without text.
GUIRect textRect(const CGUIObject& control) {
  if (const auto* label = dynamic_cast<const CGUILabel*>(&control)) {
    if (label->text.empty() || label->glyphWidth < 1) return {};
    // The span counts a whole advance for the last glyph too. It decides wrapping and placing,
    // while Line gives the width really covered.
    const int32_t span = static_cast<int32_t>(label->text.size()) * label->advance;
    // Without word wrap the text is one line however long it is. With it, a label 200 wide with
    // advance 8 holds 22 glyphs (176 of 180) on one line, and 23 (184) wrap.
    const bool oneLine = !label->wordWrap || span <= label->width - 20;
    // Wrapped lines are at most 20 narrower than the label.
    if (!oneLine) {
      // Centred lines have half of the 20 spare pixels on their left. The right bit is tested
      // last, so it wins if both bits are set; the same holds for the single line below.
      int32_t left = label->x + 10;
      if (label->alignment & CGUILabel::kAlignLeft) left = label->x + 4;
      if (label->alignment & CGUILabel::kAlignRight) left = label->x + 20;
      // The lines are not counted here, so the label's whole height stands for them. The width
      // adds what the last glyph's cell reaches beyond its advance.
      return {left, label->y, label->width - 20 + label->glyphWidth - label->advance, label->height};
    }
    // For a label at x 100, 200 wide, with a span of 40, this gives 180 centred, 104 left and 260
    // right.
    int32_t left = label->x + label->width / 2 - span / 2;
    if (label->alignment & CGUILabel::kAlignLeft) left = label->x + 4;
    if (label->alignment & CGUILabel::kAlignRight) left = label->x + label->width - span;
    // A single line is cut at its own label's edges. The text item below is not, so a name wider
    // than its item shows up as wider.
    return intersect(Line(left, label->y, label->text.size(), label->advance, label->glyphWidth, label->glyphHeight),
                     label->GetRect());
  }
  if (const auto* item = dynamic_cast<const CGUITextItem*>(&control)) {
    if (item->picture || item->name.empty()) return {};
    const int32_t span = static_cast<int32_t>(item->name.size()) * item->advance;
    // The name is centred and then moved left by a third of an advance: at x 100, width 200, two
    // glyphs with advance 12 start at 100 + 100 - 12 - 4 = 184.
    return Line(item->x + item->width / 2 - span / 2 - item->advance / 3, item->y + item->height / 2 - item->glyphHeight / 2,
                item->name.size(), item->advance, item->glyphWidth, item->glyphHeight);
  }
  // Other controls count as having no text. collectOverlaps then uses their whole rect as
  // something text must not cover.
  return {};
}

// Every shown text of the window that reaches its frame's bars, as "text at rect".
void collectOverlaps(const CGUIWindow& window, const GUIRect& clip, const GUIRect& inner, std::vector<std::string>& out) {
  // The clip narrows with each nested panel, while inner stays the outermost window's area.
  // Skipping a hidden child also skips what it contains.
  for (const CGUIObject* child : window.children) {
    if (!child->visible) continue;
    if (const auto* panel = dynamic_cast<const CGUIWindow*>(child)) {
      collectOverlaps(*panel, intersect(clientOf(*panel), clip), inner, out);
      continue;
    }
    // What the surrounding windows cut away is not seen, so text that is clipped entirely is no
    // overlap.
    const GUIRect drawn = intersect(textRect(*child), clip);
    if (IsEmpty(drawn)) continue;
    // The message quotes a label's text and another control's name, the same strings textRect
    // measures.
    const auto* label = dynamic_cast<const CGUILabel*>(child);
    const std::string text = "'" + (label ? label->text : child->name) + "' at " + describe(drawn);
    if (!Inside(drawn, inner)) out.push_back(text + " beyond " + describe(inner));
    // Text over another control's text, or over a control that shows no text (a slider, a box).
    for (const CGUIObject* other : window.children) {
      if (other == child || !other->visible) continue;
      const auto* otherLabel = dynamic_cast<const CGUILabel*>(other);
      // An empty label has an empty text rect, so without this skip its whole rect would count as
      // an obstacle in the test below.
      if (otherLabel && otherLabel->text.empty()) continue;
      const GUIRect otherText = textRect(*other);
      // The other rect needs no clipping because drawn is already cut. Two overlapping texts are
      // reported twice, once from either side. A sibling panel has no text of its own, so its
      // whole rect counts.
      if (!IsEmpty(intersect(drawn, IsEmpty(otherText) ? other->GetRect() : otherText)))
        out.push_back(text + " over '" + other->name + "' at " + describe(other->GetRect()));
    }
  }
}

std::vector<std::string> textOverFrame(const CGUIFrameWindow& window) {
  std::vector<std::string> overlaps;
  // The bar comes off both sides: a window at x 50 and 300 wide leaves 67 to 333.
  const GUIRect inner{window.x + kFrameBar, window.y + kFrameBar, window.width - 2 * kFrameBar,
                      window.height - 2 * kFrameBar};
  // The clip starts at the client area, below the title band, but inner is measured from the
  // window's outer edges.
  collectOverlaps(window, clientOf(window), inner, overlaps);
  // The title the window draws on its top bar, after the rounded corner.
  for (const char* titled : {"Captured", "Game Status", "Chat"}) {
    // The window's name is the untranslated key, so it is compared before translation. The
    // translated title may be longer and is what gets measured.
    if (window.name != titled) continue;
    const std::string title = Translate(titled);
    // A title of 11 glyphs covers 10 * 10 + 17 = 117 pixels and ends 132 to the right of the
    // window's edge. The start is fixed, so the right end is what a translation can push too far.
    const GUIRect drawn = Line(window.x + 15, window.y - 1, title.size(), 10, 17, 17);
    if (drawn.x + drawn.width > window.x + window.width - kFrameBar)
      overlaps.push_back("title '" + title + "' at " + describe(drawn) + " beyond the corner");
  }
  return overlaps;
}

struct Screen {
  int32_t width, height;
};
constexpr Screen kScreens[] = {{640, 480}, {800, 600}};

class WindowTextTest : public GameTest {
 protected:
  void SetUp() override {
    // The scene and the game are not made here: StartIn makes them anew for each language and
    // screen size within one test.
    SceneTest::SetUp();
    fs::copy(fs::path(QOR_DATA_DIR) / "Language", "Language");
    // Buttons that show a picture draw no caption.
    std::string texel(18, '\0');
    // A picture of a single white, opaque texel: the two low size bytes are 1 and the high ones
    // stay 0.
    texel[2] = 2;
    texel[12] = 1;
    texel[14] = 1;
    texel[16] = 32;
    texel += std::string(4, '\xFF');
    // The picture files have to be there before StartIn starts the game, since textRect treats an
    // item with a picture as one without a caption.
    for (const char* picture : {"GUICheckbox", "GUIQueen", "GUIKnight", "GUIRook", "GUIBishop"})
      WriteFile(std::string("Textures/GUI/") + picture + ".tga", texel);
  }
  void TearDown() override {
    // Translate takes no scene, so the loaded texts do not go with one. They are dealt with here,
    // ahead of the base's teardown.
    LoadLocalization(nullptr);
    GameTest::TearDown();
  }
  void StartIn(const LanguageChoice& language, const Screen& screen) {
    // StartIn runs many times in one test, so the pointers from the round before are cleared ahead
    // of the scene they came with.
    game = nullptr;
    gui = nullptr;
    scene.reset();
    MakeScene();
    // The language and the screen size are settled before StartGame, so the windows are built with
    // both.
    scene->SetSetting("Language", language.file);
    MakeDevice(screen.width, screen.height);
    StartGame();
  }
  template <typename Window>
  Window* Find() {
    // Searches by type and takes the first match.
    for (CGUIObject* window : gui->GetWindows())
      if (auto* found = dynamic_cast<Window*>(window)) return found;
    // An ASSERT macro cannot be used in a function that returns a value, so the failure is
    // recorded and null handed back.
    ADD_FAILURE() << "no such window";
    return nullptr;
  }
  // Each of the game's framed windows shown alone for a frame.
  template <typename Check>
  void ForEachFramedWindow(Check check) {
    // The windows are collected first, so showing them and running frames does not happen while
    // the gui's own list is being walked.
    std::vector<CGUIFrameWindow*> framed;
    for (CGUIObject* window : gui->GetWindows())
      if (auto* frame = dynamic_cast<CGUIFrameWindow*>(window)) framed.push_back(frame);
    // Start with every framed window hidden, so the one under check does not share the frame with
    // another.
    for (CGUIFrameWindow* window : framed) window->SetHidden();
    for (CGUIFrameWindow* window : framed) {
      window->Show(scene.get());
      // The check comes after a frame, so it measures the controls as that frame left them.
      Frame();
      check(*window);
      window->SetHidden();
    }
  }
};

TEST_F(WindowTextTest, NoWindowsTextRunsOverItsFrameInAnyLanguageAtEitherSmallSize) {
  for (const LanguageChoice& language : kShippedLanguages)
    for (const Screen& screen : kScreens) {
      // Names the language and width in each failure reported inside this scope, those from the
      // lambda included.
      SCOPED_TRACE(std::string(language.file) + " at " + std::to_string(screen.width));
      StartIn(language, screen);
      ForEachFramedWindow([&](const CGUIFrameWindow& window) {
        // One non-fatal failure per overlap, so a single run lists them all.
        for (const std::string& overlap : textOverFrame(window)) ADD_FAILURE() << window.name << ": " << overlap;
      });
    }
}

// The windows as a player meets them filled: saved games listed, a long
// message, chat lines.
TEST_F(WindowTextTest, NoFilledWindowsTextRunsOverItsFrame) {
  for (const LanguageChoice& language : kShippedLanguages)
    for (const Screen& screen : kScreens) {
      SCOPED_TRACE(std::string(language.file) + " at " + std::to_string(screen.width));
      StartIn(language, screen);
      fs::create_directories("Saved Games");
      // The literal is split after \xF1 because the following a would be read as another hex
      // digit. That one byte is one glyph, in line with sizes counted by string length.
      for (const char* saved : {"Partida de Pe\xF1" "a", "early1", "A very long name for a game"})
        WriteFile(std::string("Saved Games/") + saved + ".pgn", "");
      // Each entry fills one kind of window. They are stored as functions so the loop below can
      // hide the windows before each fill.
      const std::function<void()> fills[] = {
          [&] { Find<CSaveGameWindow>()->FillSlots(scene.get()); },
          [&] { Find<CLoadGameWindow>()->FillSlots(scene.get()); },
          [&] { ShowMessageBox(scene.get(), Translate("Waiting for other player to be connected"), Translate("Cancel"), true); },
          [&] {
            auto* chat = Find<CChatWindow>();
            for (int i = 0; i < 12; ++i) chat->AddLine(scene.get(), "hola, una partida larga hoy?", 0xFFFFFFFF);
          },
      };
      for (const auto& fill : fills) {
        // Hides what the previous fill left on screen, so its texts are not measured again.
        for (CGUIObject* window : gui->GetWindows()) window->SetHidden();
        fill();
        Frame();
        // A fill does not say which window it brought up, so all are walked and the framed ones
        // that are visible get measured.
        for (CGUIObject* window : gui->GetWindows()) {
          const auto* frame = dynamic_cast<const CGUIFrameWindow*>(window);
          if (!frame || !frame->visible) continue;
          for (const std::string& overlap : textOverFrame(*frame)) ADD_FAILURE() << frame->name << ": " << overlap;
        }
      }
    }
}

// Where the message's letters stand, shadows and all.
GUIRect lettersRect(const CMessageEngine& engine) {
  GUIRect line{};
  for (const MessageLetter& letter : engine.letters) {
    // Uses the place a letter is heading for, not where it is now. A tenth is added for the
    // shadow: 24 x 40 becomes 26 x 44.
    const GUIRect cell{static_cast<int32_t>(letter.targetX), static_cast<int32_t>(letter.targetY),
                       letter.width + letter.width / 10, letter.height + letter.height / 10};
    // The first letter replaces the empty rect; joining it instead would stretch the result to the
    // screen's corner at 0, 0. Without letters the result stays empty.
    if (IsEmpty(line)) {
      line = cell;
      continue;
    }
    // The right and bottom ends are worked out before x and y move, because the old ends depend on
    // the old corner.
    const int32_t right = std::max(line.x + line.width, cell.x + cell.width);
    const int32_t bottom = std::max(line.y + line.height, cell.y + cell.height);
    line.x = std::min(line.x, cell.x);
    line.y = std::min(line.y, cell.y);
    line.width = right - line.x;
    line.height = bottom - line.y;
  }
  return line;
}

// The turn is announced at the bottom, then the player opens a window there.
TEST_F(WindowTextTest, ATurnMessageStandsClearOfTheMenuOrTheChatOpenedAfterIt) {
  for (const LanguageChoice& language : kShippedLanguages)
    for (const Screen& screen : kScreens)
      for (const char* opened : {"GameMenu", "Chat"}) {
        SCOPED_TRACE(std::string(language.file) + " at " + std::to_string(screen.width) + ", " + opened);
        StartIn(language, screen);
        // The windows of a game.
        for (const char* hidden : {"MainMenu", "LOGO"}) ShowWindow(scene.get(), hidden, false);
        for (const char* shown : {"ChessBoard", "Captured", "Game Status"}) ShowWindow(scene.get(), shown, true);
        for (const char* turn : {"Your turn", "Opponent turn"}) {
          // The message goes up before the window opens: the case tested is a message already
          // standing where the window appears.
          ShowMessage(scene.get(), false, Translate(turn), 5, 5, 30.0f, 2, 0xFFFFFFFF, 24, 40, 20);
          Frame();
          ShowWindow(scene.get(), opened, true);
          // Letters are measured by their targets, so two frames are enough even if they are still
          // moving.
          Frames(2);
          auto* engine = gui->FindWindow<CMessageEngine>("MessageEngine");
          CGUIObject* window = gui->FindWindow(opened);
          // Both pointers are used below, so a missing one has to end the test here.
          ASSERT_TRUE(engine && window);
          const GUIRect letters = lettersRect(*engine);
          EXPECT_TRUE(IsEmpty(intersect(letters, window->GetRect())))
              << "'" << Translate(turn) << "' at " << describe(letters) << " over " << describe(window->GetRect());
          // Closed again so that the second turn's message also goes up before the window opens.
          ShowWindow(scene.get(), opened, false);
        }
      }
}

}  // namespace
