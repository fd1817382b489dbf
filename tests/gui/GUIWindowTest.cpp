// The window's layout, hit bands and releases, with stub children and no device.
#include <gtest/gtest.h>

#include <memory>

#include "GUITestUtil.h"
#include "gui/CGUIWindow.h"

namespace {

// Checks where CGUIWindow puts its children and which object answers a press, hover or release,
// without drawing. Stub controls take the place of real children: they write their calls into a
// shared CallLog and return the hit answers a test gives them. The layout tests choose a mode,
// call LayoutChildren and compare positions, and the scroll test moves the thumb between such
// calls. The hit tests probe chosen points, where the title band and the thumb must answer before
// the children. Releases are queued as events, which reach the children at the next Update.
struct Position {
  int32_t x, y;
  bool operator==(const Position&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Position& p) { return out << "(" << p.x << "," << p.y << ")"; }

// The log is declared first and so destroyed last, after the stubs that write to it.
class GUIWindowLayoutTest : public ::testing::Test {
 protected:
  // A window at (100, 50) of 200 x 300 without title bar, spacing 5, with four 60 x 20 children.
  void SetUp() override {
    window.SetTitleBar(false);
    window.SetAutoLayout(true);
    window.SetSpacingX(5);
    window.SetSpacingY(5);
    for (int i = 0; i < 4; ++i) {
      children.push_back(std::make_unique<StubControl>(log, "child", GUIRect{0, 0, 60, 20}));
      window.AddChild(children.back().get());
    }
  }
  std::vector<Position> Positions() const {
    std::vector<Position> positions;
    for (const auto& child : children) positions.push_back({child->x, child->y});
    return positions;
  }

  CallLog log;
  CGUIWindow window{100, 50, 200, 300, "layout"};
  // Owns the stubs. The window gets plain pointers, which stay good while the vector grows because
  // only the unique_ptrs move.
  std::vector<std::unique_ptr<StubControl>> children;
};

TEST_F(GUIWindowLayoutTest, EachModePlacesTheVisibleChildren) {
  struct Case {
    uint8_t mode;
    int hidden;  // index of a hidden child, or -1
    std::vector<Position> expected;
    int32_t contentHeight;
    int32_t marginRight = 0;
  };
  // The window spans x 100..300. Flow steps by 60 + 5 from 105, and the third child ends at 295; a
  // right margin of 10 moves the limit to 290 and sends it to the next row. Centre gives 100 +
  // (200 - 60) / 2 = 170, right 300 - 5 - 60 = 235. An unknown mode, 7, lays out like left.
  const std::vector<Case> cases = {
      // Flow breaks the row when the x cursor reaches the usable width.
      {CGUIWindow::kLayoutFlow, -1, {{105, 55}, {170, 55}, {235, 55}, {105, 80}}, 55},
      // A child that would pass the row's end starts the next row.
      {CGUIWindow::kLayoutFlow, -1, {{105, 55}, {170, 55}, {105, 80}, {170, 80}}, 55, 10},
      // A hidden child keeps its place and takes none.
      {CGUIWindow::kLayoutFlow, 1, {{105, 55}, {1000, 1000}, {170, 55}, {235, 55}}, 40},
      {CGUIWindow::kLayoutCentre, -1, {{170, 55}, {170, 80}, {170, 105}, {170, 130}}, 115},
      {CGUIWindow::kLayoutLeft, -1, {{105, 55}, {105, 80}, {105, 105}, {105, 130}}, 115},
      {CGUIWindow::kLayoutRight, -1, {{235, 55}, {235, 80}, {235, 105}, {235, 130}}, 115},
      {7, -1, {{105, 55}, {105, 80}, {105, 105}, {105, 130}}, 115},
  };
  for (const Case& c : cases) {
    // Undoes the case before: a child hidden there is shown again, and 1000 marks one that the
    // layout did not move.
    for (const auto& child : children) {
      child->visible = true;
      child->SetPos(1000, 1000);
    }
    if (c.hidden >= 0) children[static_cast<size_t>(c.hidden)]->visible = false;
    window.SetMargins(0, 0, c.marginRight, 0);
    window.SetLayoutMode(c.mode, 255);
    window.LayoutChildren();
    EXPECT_EQ(Positions(), c.expected) << int(c.mode);
    EXPECT_EQ(window.contentHeight, c.contentHeight) << int(c.mode);
  }
}

TEST_F(GUIWindowLayoutTest, NothingMovesWithoutAutoLayoutOrRoom) {
  window.autoLayout = false;
  window.LayoutChildren();
  // AddChild already moved the child from (0, 0) to the window's corner, so (100, 50) means that
  // no layout ran.
  EXPECT_EQ(Positions()[0], (Position{100, 50}));
  window.autoLayout = true;
  window.SetMargins(150, 0, 50, 0);  // no usable width
  window.LayoutChildren();
  EXPECT_EQ(Positions()[0], (Position{100, 50}));
}

TEST(GUIWindowScrollTest, TheThumbScrollsTheRowsWithinTheirRange) {
  CallLog log;
  CGUIWindow window(0, 50, 200, 100, "list");
  window.SetTitleBar(false);
  window.SetAutoLayout(true);
  window.SetLayoutMode(CGUIWindow::kLayoutLeft);
  window.SetScrollBar(true);
  window.SetScrollVertical(true);
  std::vector<std::unique_ptr<StubControl>> rows;
  for (int i = 0; i < 10; ++i) {
    rows.push_back(std::make_unique<StubControl>(log, "row", GUIRect{0, 0, 100, 20}));
    window.AddChild(rows.back().get());
  }
  // Gives the content height: ten rows of 20 without spacing make 200, twice what the window
  // shows, so the rows can scroll by 100.
  window.LayoutChildren();
  ASSERT_EQ(window.contentHeight, 200);
  // The track runs from y + 14 to y + height - 28: 64 to 122.
  struct Case {
    int32_t thumbY;
    int32_t firstRowY;
  };
  // Halfway along the 58-pixel track, 64 + 29 = 93, the rows move up by half of 100, from 50 to 0.
  // Thumb positions beyond either end count as that end.
  for (const Case& c : {Case{64, 50}, Case{93, 0}, Case{122, -50}, Case{10000, -50}, Case{-500, 50}}) {
    window.scrollThumb.SetPos(186, c.thumbY);
    window.LayoutChildren();
    EXPECT_EQ(rows[0]->y, c.firstRowY) << c.thumbY;
  }
  // At the end of the track the last row ends at the window's bottom.
  window.scrollThumb.SetPos(186, 122);
  window.LayoutChildren();
  // The last row starts at -50 + 9 x 20 = 130 and ends at 150, which is 50 + 100.
  EXPECT_EQ(rows[9]->y + rows[9]->height, 150);
}

class GUIWindowHitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.visible = true;
    window.AddChild(&child);
  }
  CallLog log;
  CGUIWindow window{0, 0, 200, 200, "window"};
  // As large as the window, so a point inside the window is over the child too and the result
  // shows who was asked first.
  StubControl child{log, "child", {0, 0, 200, 200}};
};

TEST_F(GUIWindowHitTest, TheTitleBandsComeBeforeTheChildren) {
  child.leftPress = child.hover = child.rightPress = &child;
  struct Case {
    const char* what;
    // A virtual function called through a base class member pointer still runs the window's
    // override.
    CGUIObject* (CGUIObject::*test)(int32_t, int32_t);
    int32_t py;
    CGUIObject* expected;
  };
  // The pairs sit on both sides of a boundary: rows 0..17 are the press band, 0..38 the hover
  // band, and 200 is the first row outside.
  const std::vector<Case> cases = {
      {"press in the 18-pixel band", &CGUIObject::HitLeftPress, 17, &window},
      {"press below it", &CGUIObject::HitLeftPress, 18, &child},
      {"hover in the wider band", &CGUIObject::HitHover, 38, &window},
      {"hover below it", &CGUIObject::HitHover, 39, &child},
      {"right press in the band", &CGUIObject::HitRightPress, 17, &window},
      {"right press below it", &CGUIObject::HitRightPress, 18, &child},
      {"outside", &CGUIObject::HitLeftPress, 200, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ((window.*c.test)(50, c.py), c.expected) << c.what;
  window.SetTitleBar(false);
  EXPECT_EQ(window.HitLeftPress(50, 5), &child);
  window.visible = false;
  EXPECT_EQ(window.HitLeftPress(50, 50), nullptr);
}

TEST_F(GUIWindowHitTest, APressOnNoChildIsTakenAndTheThumbComesFirst) {
  // The stub has no answer set yet, so the window itself swallows the point instead of letting it
  // fall through.
  EXPECT_EQ(window.HitLeftPress(50, 100), kGUIHitTaken);
  EXPECT_EQ(window.HitHover(50, 100), kGUIHitTaken);
  child.leftPress = &child;
  window.SetScrollBar(true);
  window.scrollThumb.SetSize(14, 14);
  window.scrollThumb.SetPos(50, 100);
  EXPECT_EQ(window.HitLeftPress(55, 105), &window.scrollThumb);
  // The thumb covers y 100..113, so 125 is below it and goes to the child.
  EXPECT_EQ(window.HitLeftPress(55, 125), &child);
  window.scrollThumb.visible = false;
  EXPECT_EQ(window.HitLeftPress(55, 105), &child);
}

TEST_F(GUIWindowHitTest, AReleaseReachesEveryChildThenClicksTheWindow) {
  StubControl top(log, "top", {0, 0, 10, 10});
  window.AddChild(&top);
  log.clear();
  // Later children come first, and the position does not filter them: top covers just 0..9 and
  // still gets the release at (50, 50).
  EXPECT_FALSE(window.OnLeftRelease(50, 50));
  EXPECT_EQ(log, (CallLog{"top.OnClick", "top.OnLeftRelease", "child.OnClick", "child.OnLeftRelease"}));
  EXPECT_FALSE(window.OnRightRelease(50, 50));
  // The two releases above posted their events; Update delivers them in that order.
  window.Update(nullptr);
  ASSERT_EQ(child.events.size(), 2u);  // the window offers its events to its children
  EXPECT_EQ(child.events[0].source, &window);
  EXPECT_EQ(child.events[0].code, kGUIEventClick);
  EXPECT_EQ(child.events[0].id, 0);
  EXPECT_EQ(child.events[1].code, kGUIEventRightClick);

  // A child that takes the release stops it: the window posts nothing.
  log.clear();
  child.events.clear();
  top.leftReleaseNotTaken = false;
  EXPECT_FALSE(window.OnLeftRelease(50, 50));
  EXPECT_EQ(log, (CallLog{"top.OnClick", "top.OnLeftRelease"}));
  // A release outside the window returns true, unlike one inside, and posts nothing either.
  EXPECT_TRUE(window.OnLeftRelease(300, 50));
  window.Update(nullptr);
  EXPECT_TRUE(child.events.empty());
}

}  // namespace
