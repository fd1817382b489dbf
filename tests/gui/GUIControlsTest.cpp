// The standard controls without a device: the label's measuring, and the events the button,
// label and menu item post to the window that holds them.
#include <gtest/gtest.h>

#include "GUITestUtil.h"
#include "gui/CGUIButton.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIMenuItem.h"

namespace {

// Measures labels and collects the events that standard controls post, all without a device. The
// measuring tests build a label, set its style and compare the height LayoutText returns with a
// figure worked out from the 8 x 12 glyphs. The event tests parent a control to a stub root, call
// its mouse handlers directly and then let the root's Update deliver what was posted. A posted
// event is therefore visible only after that Update, and each check covers just the events since
// the check before.
struct MeasureCase {
  const char* what;
  const char* text;
  int32_t width, height;
  bool header, wordWrap;
  int32_t expected;
};

// Widths set the wrapping: 60 leaves 40 pixels, which is exactly the five glyphs of "aa bb", so
// seven words take four lines. Width 100 leaves ten glyphs a line, so 25 letters fill 10, 10 and
// 5, and the last 5 leave room for " cd". With a height of 30 the limit is 25: lines at 0, 12 and
// 24 count, and one at 36 does not.
TEST(GUILabelMeasure, AnswersTheHeightItsLinesTake) {
  // Glyphs 8 x 12 with advance 8; the wrapped lines have width - 20 pixels.
  const MeasureCase cases[] = {
      {"header and one line", "abc", 200, 2048, true, true, 4 + 8 + 12 + 12},
      {"one line", "a b c", 200, 2048, false, true, 12},
      {"no text: the last flush still counts", "", 200, 2048, false, true, 12},
      {"whitespace runs make no words", " \t a \n\n b ", 200, 2048, false, true, 12},
      {"a word ending in | ends its line", "one| two three", 400, 2048, false, true, 24},
      {"a lone | ends the line before it", "one | two", 400, 2048, false, true, 24},
      {"two words a line", "aa bb cc dd ee ff gg", 60, 2048, false, true, 48},
      {"a word wider than a line is broken into the lines it fills", "abcdefghijklmnopqrstuvwxy", 100, 2048, false,
       true, 36},
      {"the end of a broken word shares its line with the next", "ab abcdefghijklmnopqrstuvwxy cd", 100, 2048, false,
       true, 48},
      {"lines stop 5 pixels above the bottom", "aa bb cc dd ee ff gg hh", 60, 30, false, true, 36},
      {"unwrapped text is not counted", "abc def", 200, 2048, true, false, 4 + 8 + 12},
  };
  for (const MeasureCase& c : cases) {
    CGUILabel label(10, 20, c.width, c.height, c.text);
    label.SetHeaderStyle(c.header);
    label.wordWrap = c.wordWrap;
    // Null arguments make this a pure measurement: nothing is drawn and only the returned height
    // counts.
    EXPECT_EQ(label.LayoutText(nullptr, nullptr, nullptr), c.expected) << c.what;
  }
}

TEST(GUILabelMeasure, AWordLongerThanTheLineStoreFillsLinesOfItsOwnAndLosesNothing) {
  // 1022 characters a line: four full lines and 912 characters with the next word.
  CGUILabel label(0, 0, 100000, 2048, (std::string(5000, 'w') + " next").c_str());
  label.SetHeaderStyle(false);
  // With an advance of 1 the whole text is about 5000 pixels against the 99980 available, so the
  // pixel width never breaks a line and only the line store does.
  label.SetCharAdvance(1);
  EXPECT_EQ(label.LayoutText(nullptr, nullptr, nullptr), 5 * 12);
}

TEST(GUILabelMeasure, SizingToTheTextCountsEveryLineWhateverTheHeightWas) {
  CGUILabel label(0, 0, 60, 15, "one");
  label.SetHeaderStyle(false);
  label.FitHeightToText(nullptr);
  EXPECT_EQ(label.height, 12);
  label.text = "aa bb cc dd ee ff gg";  // two words a line
  // The height is now 12 from the first fit, less than the four lines need, so a result of 48
  // shows that the old height did not limit the count.
  label.FitHeightToText(nullptr);
  EXPECT_EQ(label.height, 4 * 12);
}

// Controls inside a stub root that records the events they post.
class GUIControlEventsTest : public ::testing::Test {
 protected:
  // The parent is what routes the control's events to the root, and the id is the one Events()
  // expects on each of them. Returning the control lets a test create and wire it in one
  // expression.
  template <typename Control>
  Control& Hold(Control& control) {
    control.parent = &root;
    control.id = 7;
    control.Show(nullptr);
    return control;
  }
  // Clearing first keeps events from an earlier call out of the result, which holds source and
  // code in the order of delivery.
  std::vector<std::pair<CGUIObject*, int32_t>> Events() {
    root.events.clear();
    root.Update(nullptr);
    std::vector<std::pair<CGUIObject*, int32_t>> events;
    for (const GUIEvent& event : root.events) {
      EXPECT_EQ(event.id, 7);
      events.push_back({event.source, event.code});
    }
    return events;
  }

  // Declared before the root, which is built with a reference to it, so the log is constructed
  // first and destroyed last.
  CallLog log;
  StubControl root{log, "root"};
};

using EventList = std::vector<std::pair<CGUIObject*, int32_t>>;

TEST_F(GUIControlEventsTest, AButtonHoversWhileEnabledClicksAlwaysAndIsDraggedOnlyWhenAsked) {
  CGUIButton& button = Hold(*new CGUIButton(10, 10, 50, 20, "Go", nullptr));
  std::unique_ptr<CGUIButton> owner(&button);
  // Without the drag flag the button declines a press, even though the point lies inside it.
  EXPECT_EQ(button.HitLeftPress(20, 20), nullptr);
  button.draggable = true;
  EXPECT_EQ(button.HitLeftPress(20, 20), &button);
  EXPECT_EQ(button.HitLeftPress(60, 20), nullptr);  // the right edge lies outside

  EXPECT_EQ(button.HitHover(20, 20), &button);
  button.OnLeftRelease(20, 20);
  button.OnRightRelease(20, 20);
  // This point lies outside the button, so the list below has no fourth entry.
  button.OnLeftRelease(5, 5);
  EXPECT_EQ(Events(), (EventList{{&button, 0}, {&button, 1}, {&button, 2}}));

  button.enabled = false;
  EXPECT_EQ(button.HitHover(20, 20), nullptr);
  // Disabling stops the hover but not the click: code 1 still arrives, and no code 0 comes from
  // the refused hover.
  button.OnLeftRelease(20, 20);
  EXPECT_EQ(Events(), (EventList{{&button, 1}}));

  button.SetHidden();
  EXPECT_EQ(button.HitLeftPress(20, 20), nullptr);
  button.OnLeftRelease(20, 20);
  EXPECT_TRUE(Events().empty());
}

TEST_F(GUIControlEventsTest, ALabelHoversEvenWhenHiddenAndClicksOnlyWithTheHighlight) {
  CGUILabel label(10, 10, 50, 20, "Moves");
  Hold(label);
  EXPECT_EQ(label.FindByName("MOVES"), &label);
  label.SetHidden();
  EXPECT_EQ(label.HitHover(20, 20), &label);
  // The label spans y 10 to 29, so 30 is already outside.
  EXPECT_EQ(label.HitHover(20, 30), nullptr);
  // Without the highlight this release posts nothing, which leaves only the hover's code 0.
  label.OnLeftRelease(20, 20);
  EXPECT_EQ(Events(), (EventList{{&label, 0}}));
  label.SetHoverHighlight(true);
  label.OnLeftRelease(20, 20);
  EXPECT_EQ(Events(), (EventList{{&label, 1}}));
}

TEST_F(GUIControlEventsTest, ACheckableMenuItemTogglesWithEachClick) {
  CGUIMenuItem item(10, 10, 100, 30, "Sound");
  Hold(item);
  item.checkable = true;
  EXPECT_EQ(item.HitHover(20, 20), &item);
  item.OnLeftRelease(20, 20);
  EXPECT_TRUE(item.checked);
  item.OnLeftRelease(20, 20);
  EXPECT_FALSE(item.checked);
  // x 200 is beyond the item's right edge at 110, so this release neither posts nor toggles.
  item.OnLeftRelease(200, 20);
  EXPECT_EQ(Events(), (EventList{{&item, 1}, {&item, 1}}));  // hovering posts nothing

  // An item that is not checkable still posts its click but leaves the checked state alone.
  item.checkable = false;
  item.OnLeftRelease(20, 20);
  EXPECT_FALSE(item.checked);
  EXPECT_EQ(Events(), (EventList{{&item, 1}}));
}

}  // namespace
