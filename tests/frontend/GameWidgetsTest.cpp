// The game's widgets on the control tree, through the GUI manager's mouse dispatch, and on pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../gui/GUISceneTestUtil.h"
#include "frontend/CGUIFrameWindow.h"
#include "frontend/CGUIScrollList.h"
#include "frontend/CGUISlider.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CTarvaneGUIFigure.h"
#include "frontend/DrawBorderFrame.h"
#include "frontend/GUITextures.h"
#include "frontend/board/CChessBoard.h"
#include "gui/GUIDraw.h"
#include "platform/win32/VirtualKeys.h"

namespace {

// A top-level window that keeps the codes of the events its controls post.
class RecordingWindow : public CGUIWindow {
 public:
  RecordingWindow() : CGUIWindow(0, 0, 640, 480, "record") {
    SetTitleBar(false);
    SetShown();
  }
  // The code is noted first and the event then goes on to the base class, so recording changes
  // nothing in how the window handles it.
  bool OnEvent(qorScene* scene, const GUIEvent& event) override {
    codes.push_back(event.code);
    return CGUIWindow::OnEvent(scene, event);
  }
  std::vector<int32_t> codes;
};

class GameWidgetsTest : public GUISceneTest {
 protected:
  void SetUp() override {
    GUISceneTest::SetUp();
    window = new RecordingWindow;
    gui->AddWindow(window);
  }
  // The test keeps ownership of the control through the owned vector, while the window only lists
  // it as a child. Controls stay alive until TearDown, even when a test adds several at the same
  // place.
  template <typename T>
  T* Add(T* control) {
    control->SetShown();
    window->AddChild(control);
    owned.emplace_back(control);
    return control;
  }
  void Frame(uint32_t buttons, LONG x, LONG y) {
    // No game object here: the manager's cursor follows the mouse's movement.
    scene->SetMouseDelta({x - gui->cursor.x, y - gui->cursor.y});
    scene->SetMouseButtons(buttons);
    gui->Update(scene.get());
  }
  void Press(LONG x, LONG y) { Frame(kMouseLeftPressed | kMouseLeftHeld, x, y); }
  void Release(LONG x, LONG y) { Frame(kMouseLeftReleased, x, y); }
  void WriteGUITexture(const char* name, const std::vector<D3DCOLOR>& texels) {
    WriteFile(std::string("Textures/GUI/") + name + ".tga", StripeTga(texels));
  }

  RecordingWindow* window = nullptr;
  std::vector<std::unique_ptr<CGUIObject>> owned;  // deleted before the scene deletes the window
  // The order matters: the window drops its pointers before the controls are deleted, and the base
  // class comes last, since the window itself goes with the scene.
  void TearDown() override {
    window->children.clear();
    owned.clear();
    GUISceneTest::TearDown();
  }
};

TEST_F(GameWidgetsTest, TheScrollListsArrowsStepThroughItsRowsAndWrapRound) {
  struct Case {
    int rows, shown;
    bool up;
    int expected;
  };
  // Up from row 0 of three gives 2, and down from row 2 gives 0. With nothing shown (-1), up
  // starts at the last row and down at the first. An empty list stays at -1 whichever arrow is
  // pressed.
  for (const Case& c : {Case{3, 0, true, 2}, Case{3, 2, false, 0}, Case{3, 1, false, 2}, Case{3, 1, true, 0},
                        Case{3, -1, true, 2}, Case{3, -1, false, 0}, Case{0, -1, true, -1}, Case{0, -1, false, -1}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, showing " + std::to_string(c.shown) + (c.up ? " up" : " down"));
    auto* list = Add(new CGUIScrollList(scene.get(), 100, 100, 200, 18, "list"));
    for (int i = 0; i < c.rows; ++i) EXPECT_EQ(list->AddItem(("row" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(list->GetSelected(), -1) << "a new row is hidden";
    list->SetSelected(c.shown);
    const CGUIButton& arrow = c.up ? list->upArrow : list->downArrow;
    const LONG ax = arrow.x + 4, ay = arrow.y + 3;
    Press(ax, ay);
    Release(ax, ay);
    EXPECT_EQ(list->GetSelected(), c.expected);
    // Every case puts its list at the same place in the same window, so the finished one is hidden
    // to keep it from taking the next case's click.
    list->SetHidden();
  }
}

TEST_F(GameWidgetsTest, ARowWiderThanTheListIsSetCloserAndShownWhole) {
  // The mode list of the new game window: 185 wide, rows of 167 and lines of 147 pixels.
  auto* list = Add(new CGUIScrollList(scene.get(), 100, 100, 185, 18, "modes"));
  list->AddItem("Single player");
  // At 8 pixels a letter these 21 characters need 168 pixels, more than the 147 of a line, while
  // the 13 of "Single player" need only 104 and keep their spacing.
  list->AddItem("Single player (black)");
  // Taken while no row is selected, so the list is drawn without text and any later difference
  // comes from the row.
  const std::vector<D3DCOLOR> background = RenderGUI();
  std::vector<int> rightmost;
  for (int row = 0; row < 2; ++row) {
    list->SetSelected(row);
    const std::vector<D3DCOLOR> pixels = RenderGUI();
    // Finds the last column with text: a pixel that differs from the empty list and has a blue
    // above 0xA0. The columns searched, 101 to 267, are exactly the 167 of a row.
    int right = 0;
    for (int py = 101; py < 117; ++py)
      for (int px = 101; px < 100 + 185 - 17; ++px)
        if (At(pixels, px, py) != At(background, px, py) && (At(pixels, px, py) & 0xFF) > 0xA0) right = px;
    rightmost.push_back(right);
  }
  EXPECT_GT(rightmost[1], rightmost[0] + 4 * 7) << "\"(black)\" is shown after \"Single player\"";
  EXPECT_LT(rightmost[1], 101 + 167) << "inside its row";
  EXPECT_EQ(list->items[0]->advance, 8) << "a row that fits keeps its letters";
}

TEST_F(GameWidgetsTest, AScrollListShowsNothingForARowItDoesNotHave) {
  auto* list = Add(new CGUIScrollList(scene.get(), 0, 0, 200, 18, "list"));
  for (const char* row : {"a", "b", "c"}) list->AddItem(row);
  list->SetSelected(1);
  // Row 1 is chosen first, so the index beyond the end has something to hide. It must leave
  // nothing selected and must not keep the old row in view.
  list->SetSelected(5);
  EXPECT_EQ(list->GetSelected(), -1);
  for (const auto& item : list->items) EXPECT_FALSE(item->visible);
}

TEST_F(GameWidgetsTest, ThePressTakesTheSlidersThumbAndTheUpdateKeepsItOnTheTrack) {
  auto* slider = Add(new CGUISlider(scene.get(), 100, 200, 108, 16, "slider"));
  // The thumb is 8 pixels wide and is centred on the press: 150 - 4 = 146. The track is 108 - 8 =
  // 100 pixels long, so the thumb stands at 46 / 100.
  Press(150, 205);
  EXPECT_EQ(slider->thumb.x, 146);
  EXPECT_NEAR(slider->GetValue(), 0.46f, 1e-6f);
  EXPECT_EQ(gui->GetCaptured(), &slider->thumb) << "the mouse drags the thumb from here";
  // The mouse goes far beyond the end and below the slider. The thumb stops at 100 + 100 = 200 and
  // keeps its own y, because it moves only along the track.
  Frame(kMouseLeftHeld, 400, 260);
  Release(400, 260);
  EXPECT_EQ(slider->thumb.x, 200);
  EXPECT_EQ(slider->thumb.y, 200);
  EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);

  slider->SetValue(-3.0f);
  EXPECT_FLOAT_EQ(slider->GetValue(), -3.0f) << "not clamped until the next update";
  slider->Update(scene.get());
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
  slider->SetValue(0.25f);
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
  slider->SetValue(std::numeric_limits<float>::quiet_NaN());
  // Which value a NaN turns into is left open. The update only has to bring it back between 0 and
  // 1, where every comparison with NaN would fail.
  slider->Update(scene.get());
  EXPECT_TRUE(slider->GetValue() >= 0.0f && slider->GetValue() <= 1.0f);

  // As wide as the thumb, so the track has no length at all. The value must read 0 whatever was
  // set, and the thumb must stay at the left end.
  auto* narrow = Add(new CGUISlider(scene.get(), 0, 0, 8, 16, "narrow"));
  narrow->SetValue(0.5f);
  EXPECT_EQ(narrow->GetValue(), 0.0f);
  EXPECT_EQ(narrow->thumb.x, 0);
}

TEST_F(GameWidgetsTest, AValueSetReadsBackAsSetUntilTheThumbMoves) {
  // 122 pixels of track: most two-decimal values fall between two pixels.
  auto* slider = Add(new CGUISlider(scene.get(), 100, 200, 130, 16, "slider"));
  for (float value : {0.12f, 0.99f, 0.33f, 0.5f, 0.01f, 1.0f, 0.0f}) {
    // 0.12 x 122 is 14.64, and the nearest pixels give 14 / 122 = 0.115 and 15 / 122 = 0.123. An
    // exact match is possible only if the value set is kept, not worked out again from the thumb.
    slider->SetValue(value);
    slider->Update(scene.get());
    EXPECT_EQ(slider->GetValue(), value);
  }
  slider->SetValue(0.12f);
  slider->MoveBy(-40, 30);
  EXPECT_EQ(slider->GetValue(), 0.12f) << "the window moved, not the thumb";
  // The press centres the thumb 70 - 4 = 66 pixels along the track, and from then on the value
  // follows from the pixel instead of the 0.12 set before.
  Press(slider->x + 70, slider->y + 5);
  Release(slider->x + 70, slider->y + 5);
  EXPECT_NEAR(slider->GetValue(), 66.0f / 122.0f, 1e-6f) << "a press on the track takes the value of its place";
}

TEST_F(GameWidgetsTest, AnEditFieldTakesWhatFitsAndReportsTheEndOfEditing) {
  auto* field = Add(new CGUITextItem(scene.get(), 10, 10, 80, 20, ""));
  field->SetCharAdvance(20);
  field->OnKeyDown(VK_RETURN, 1, 0, false);
  field->OnChar('x', 1);
  // The window's update passes on what its controls have posted, so the codes are looked at only
  // after it.
  window->Update(scene.get());
  EXPECT_TRUE(window->codes.empty()) << "nothing while not editing";
  EXPECT_EQ(field->GetText(), "");

  field->BeginEdit();
  // Neither 126 nor 31 becomes text. With 20 pixels a character, three take 60 of the 80 and fit.
  for (int code : {int{'a'}, int{'b'}, 126, 31, int{'c'}, int{'d'}}) field->OnChar(code, 1);
  EXPECT_EQ(field->GetText(), "abc") << "a fourth character does not fit: 4 x 20 is not below 80";
  field->OnKeyDown(VK_BACK, 1, 0, false);
  EXPECT_EQ(field->GetText(), "ab");
  field->OnKeyDown(VK_RETURN, 1, 0, false);
  EXPECT_FALSE(field->editing);
  window->Update(scene.get());
  EXPECT_EQ(window->codes, (std::vector<int32_t>{kGUIEventEditBegun, kGUIEventEditEnded}));

  window->codes.clear();
  field->BeginEdit();
  // The text has two characters, so the third and fourth backspaces meet an empty field and must
  // do nothing.
  for (int i = 0; i < 3; ++i) field->OnKeyDown(VK_BACK, 1, 0, false);
  field->OnKeyDown(VK_BACK, 1, 0, false);
  EXPECT_EQ(field->GetText(), "");
  // Cancelling restores the "ab" that BeginEdit found, not the "" left by the backspaces, and it
  // posts its own code in place of the one for a finished edit.
  field->CancelEdit();
  EXPECT_EQ(field->GetText(), "ab") << "the text editing began with";
  window->Update(scene.get());
  EXPECT_EQ(window->codes, (std::vector<int32_t>{kGUIEventEditBegun, kGUIEventEditCancelled}));
}

TEST_F(GameWidgetsTest, AClickKeepsAPlainItemChosenAndTicksACheckBox) {
  auto* first = Add(new CGUITextItem(scene.get(), 10, 10, 100, 20, "first"));
  auto* second = Add(new CGUITextItem(scene.get(), 10, 40, 100, 20, "second"));
  auto* box = Add(new CGUITextItem(scene.get(), 10, 70, 16, 16, "box"));
  box->checkable = true;
  Press(20, 15);
  Release(20, 15);
  EXPECT_TRUE(first->IsHighlighted());
  EXPECT_FALSE(second->IsHighlighted());
  Press(20, 45);
  Release(20, 45);
  EXPECT_FALSE(first->IsHighlighted());
  EXPECT_TRUE(second->IsHighlighted());
  Press(15, 75);
  Release(15, 75);
  EXPECT_TRUE(box->IsHighlighted());
  EXPECT_FALSE(second->IsHighlighted()) << "a click elsewhere in the window takes the choice away";
  // A second click takes the tick away again, whereas a plain item is released by a click
  // elsewhere in the window.
  Press(15, 75);
  Release(15, 75);
  EXPECT_FALSE(box->IsHighlighted());
}

TEST_F(GameWidgetsTest, AFrameWindowIsDrawnInsideTheScreenWithItsChildren) {
  struct Case {
    int x, y, width, height, expectedX, expectedY;
  };
  // The screen is 640 x 480. A frame at 600 and 100 wide moves to 640 - 100 = 540, and one at 450
  // and 50 high to 430. A frame 700 wide cannot fit: its right edge is kept in view, which puts x
  // at 640 - 700 = -60.
  for (const Case& c : {Case{-20, 10, 100, 50, 0, 10}, Case{600, -5, 100, 50, 540, 0}, Case{10, 10, 700, 50, -60, 10},
                        Case{10, 450, 100, 50, 10, 430}, Case{30, 40, 100, 50, 30, 40}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    CGUIFrameWindow frame(scene.get(), c.x, c.y, c.width, c.height, "frame");
    CGUIButton child(5, 5, 10, 10, "", nullptr);
    frame.AddChild(&child);
    frame.SetShown();
    frame.Render(device, scene.get(), nullptr);
    EXPECT_EQ(frame.x, c.expectedX);
    EXPECT_EQ(frame.y, c.expectedY);
    EXPECT_EQ(child.x, c.expectedX + 5);
    EXPECT_EQ(child.y, c.expectedY + 5);
    // The child is declared after the frame and so is destroyed before it. Emptying the list keeps
    // the frame's destructor from meeting a pointer to a control that is gone.
    frame.children.clear();
  }
}

TEST_F(GameWidgetsTest, TheBorderFrameRepeatsItsTextureEvery32PixelsAlongEachEdge) {
  std::vector<D3DCOLOR> texels(32, 0xFF0000FF);
  // One red and one green texel in a blue strip mark the start and the middle of each repeat, so
  // both the period and the direction along an edge can be read from single pixels.
  texels[0] = 0xFFFF0000;
  texels[16] = 0xFF00FF00;
  WriteGUITexture("GUIBorder", texels);
  CTexture* border = GameGUITexture(scene.get(), "GUIBorder");
  ASSERT_NE(border, nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  SetGUIRenderStates(device);
  // Point sampling keeps each texel's colour whole. Blending with the blue neighbours would spoil
  // the exact comparisons below.
  SetStage0Filters(device, D3DTEXF_POINT);
  // The frame covers x 100 to 195 and y 100 to 163, so its last column is 195 and its last row
  // 163, the ones read below.
  DrawBorderFrame(device, 100, 100, 96, 64, border, nullptr);
  device->EndScene();
  const std::vector<D3DCOLOR> pixels = BackBuffer();
  for (int along : {0, 32, 64}) {
    EXPECT_EQ(At(pixels, 100 + along, 100) & 0xFFFFFF, 0xFF0000u) << "top at " << along;
    EXPECT_EQ(At(pixels, 116 + along, 163) & 0xFFFFFF, 0x00FF00u) << "bottom at " << along + 16;
  }
  EXPECT_EQ(At(pixels, 100, 132) & 0xFFFFFF, 0xFF0000u) << "left edge, 32 down";
  EXPECT_EQ(At(pixels, 195, 116) & 0xFFFFFF, 0x00FF00u) << "right edge, 16 down";
  EXPECT_EQ(At(pixels, 101, 101) & 0xFFFFFF, 0u) << "one pixel wide";
}

TEST_F(GameWidgetsTest, TheFrameWindowCastsItsShadowAndMirrorsItsCorners) {
  std::vector<D3DCOLOR> corner(16, 0xFF0000FF);
  corner[0] = 0xFFFF0000;  // the left column of the corner picture
  WriteGUITexture("GUICorner", corner);
  auto* frame = new CGUIFrameWindow(scene.get(), 100, 100, 200, 120, "frame");
  frame->SetShown();
  gui->AddWindow(frame);
  const std::vector<D3DCOLOR> pixels = RenderGUI(0xFFFFFFFF);
  EXPECT_EQ(At(pixels, 100, 108) & 0xFFFFFF, 0xFF0000u) << "top left as stored";
  // The corner picture is 16 pixels wide and the frame's last column is 299. Mirrored, the red
  // column lands on 299 and the picture's blue far side on 284.
  EXPECT_EQ(At(pixels, 299, 108) & 0xFFFFFF, 0xFF0000u) << "top right mirrored left to right";
  EXPECT_EQ(At(pixels, 284, 108) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(At(pixels, 299, 211) & 0xFFFFFF, 0xFF0000u) << "bottom right";
  // The body ends at 299, 219 and the shadow, 5 pixels further, at 304, 224. So the first point
  // lies in the shadow alone, the second beyond both and the third under both.
  const D3DCOLOR shadow = At(pixels, 302, 222), outside = At(pixels, 310, 230), body = At(pixels, 200, 160);
  EXPECT_LT(shadow & 0xFF, outside & 0xFF) << "the shadow 5 pixels right and down";
  EXPECT_LT(body & 0xFF, shadow & 0xFF) << "the body over its own shadow is darker still";
}

TEST_F(GameWidgetsTest, ATextItemIsFilledByItsStateAndShowsABlinkingCursorWhileEdited) {
  // A single transparent texel makes the border invisible, so the pixels read below come from the
  // fill alone.
  WriteGUITexture("GUIBorder", {0x00000000});
  auto* item = Add(new CGUITextItem(scene.get(), 100, 100, 100, 20, ""));
  item->selected = true;
  const D3DCOLOR chosen = At(RenderGUI(), 150, 110);
  item->hovered = true;
  const D3DCOLOR chosenHot = At(RenderGUI(), 150, 110);
  item->selected = false;
  const D3DCOLOR hot = At(RenderGUI(), 150, 110);
  item->hovered = false;
  const D3DCOLOR plain = At(RenderGUI(), 150, 110);
  // 0xA0A0893E over black, then 0x80F5E15E over that.
  EXPECT_NEAR(static_cast<int>((chosen >> 16) & 0xFF), 0xA0 * 0xA0 / 255, 2);
  EXPECT_NEAR(static_cast<int>((hot >> 16) & 0xFF), 0xF5 * 0x80 / 255, 2);
  EXPECT_GT((chosenHot >> 16) & 0xFF, (chosen >> 16) & 0xFF);
  EXPECT_EQ(plain & 0xFFFFFF, 0u);

  item->SetCharSize(12, 16);
  item->SetCharAdvance(10);
  item->BeginEdit();
  // Counts the bright pixels around the middle of the item, where the cursor of an empty text
  // appears. The limit of 0xC0 lies well above the blue of both fills, 0x3E and 0x5E, so a fill is
  // not taken for the cursor.
  auto cursorCell = [&] {
    const std::vector<D3DCOLOR> pixels = RenderGUI();
    int lit = 0;
    for (int y = 100; y < 120; ++y)
      for (int x = 140; x < 160; ++x) lit += (At(pixels, x, y) & 0xFF) > 0xC0;
    return lit;
  };
  const int even = cursorCell();  // elapsed 0: a blank
  for (int i = 0; i < 10; ++i) scene->Update(scene.get());  // half a second on: the bar
  const int odd = cursorCell();
  // Only more lit pixels are asked for, not a number, so the check does not depend on the exact
  // shape of the bar.
  EXPECT_GT(odd, even);
  EXPECT_EQ(item->GetText(), "") << "the cursor is never part of the text";
}

}  // namespace
