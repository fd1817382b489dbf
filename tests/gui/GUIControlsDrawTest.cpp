// The standard controls on the device: a label's wrapped and broken lines and its alignment, a
// button's picture and caption, and a menu item's checked and unchecked looks.
#include <gtest/gtest.h>

#include "GUISceneTestUtil.h"
#include "gui/CGUIButton.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIMenuItem.h"
#include "render/CTexture.h"

namespace {

// The back buffer's alpha takes the blend too; only the colour is compared.
::testing::AssertionResult shows(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 2) {
  // Forcing both alphas to full lets callers write an expected colour without one, as in 0xC8C800.
  // The tolerance leaves room for rounding in the blend.
  return ColourNear(actual | 0xFF000000, expected | 0xFF000000, tolerance);
}

class GUIControlsDrawTest : public GUISceneTest {
 protected:
  std::vector<D3DCOLOR> Draw(CGUIObject& control, const GUIRect* clip = nullptr) {
    // Starts from opaque black, so pixels that Ink finds come from this control and not from an
    // earlier Draw.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    SetGUIRenderStates(device);
    // Point sampling keeps the edges between a test picture's stripes sharp, so exact colours can
    // be compared.
    SetStage0Filters(device, D3DTEXF_POINT);
    control.Show(scene.get());
    EXPECT_EQ(control.Render(device, scene.get(), clip), 1);
    device->EndScene();
    return BackBuffer();
  }
  // The smallest rectangle of bright pixels (any channel above 0x60) within `area`.
  GUIRect Ink(const std::vector<D3DCOLOR>& pixels, const GUIRect& area) const {
    // The starting values are reversed so that the first bright pixel sets all four edges. If
    // right is still -1, nothing was found and the rect is empty.
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int py = area.y; py < area.y + area.height; ++py)
      for (int px = area.x; px < area.x + area.width; ++px) {
        D3DCOLOR c = At(pixels, px, py);
        // One bright channel is enough, so red text counts, while a face of 0x404040 does not.
        if ((c & 0xFF) <= 0x60 && (c >> 8 & 0xFF) <= 0x60 && (c >> 16 & 0xFF) <= 0x60) continue;
        left = std::min(left, px), right = std::max(right, px);
        top = std::min(top, py), bottom = std::max(bottom, py);
      }
    if (right < 0) return {};
    // Both edges are inside the rect, hence the + 1: a single pixel has width 1.
    return {left, top, right - left + 1, bottom - top + 1};
  }
};

TEST_F(GUIControlsDrawTest, ALabelWrapsItsWordsAndBreaksAfterAWordEndingInABar) {
  // 8 x 12 glyphs, advance 8, lines of up to 180 pixels (22 characters) from x = 24.
  CGUILabel label(20, 20, 200, 100, "ab| cd ef ghijklmno pqrstuvwxyz");
  // Without the header the text starts at the label's top, y 20, and without the background the
  // glyphs are the only ink.
  label.SetHeaderStyle(false);
  label.SetDrawBackground(false);
  label.SetTextAlign(CGUILabel::kAlignLeft);
  std::vector<D3DCOLOR> pixels = Draw(label);
  // Each band is one line of 12 pixels, and the last check below looks under the third.
  const GUIRect first = Ink(pixels, {0, 20, 640, 12}), second = Ink(pixels, {0, 32, 640, 12}),
                third = Ink(pixels, {0, 44, 640, 12});
  EXPECT_GE(first.x, 24);
  EXPECT_LE(first.x + first.width, 24 + 2 * 8) << "the bar and the space are cut off";
  EXPECT_GE(second.x, 24);
  // That is 15 glyphs, ending at 24 + 120 = 144, so ink beyond 136 shows the last one is there.
  // The next word would make it 27 glyphs, over the 22 that fit.
  EXPECT_GT(second.x + second.width, 24 + 14 * 8) << "cd ef ghijklmno on one line";
  EXPECT_LE(second.x + second.width, 24 + 15 * 8);
  EXPECT_GT(third.width, 8 * 9) << "pqrstuvwxyz wraps";
  EXPECT_EQ(Ink(pixels, {0, 56, 640, 100}).width, 0);
}

TEST_F(GUIControlsDrawTest, AWordWiderThanTheLineIsBrokenAndTheWordsAfterItStayOnTheirLine) {
  // A chat line: 262 wide, glyphs 9 x 13, advance 7, lines of 242 pixels (34 characters) from
  // x = 24. 60 letters take a line of 34 and share the next with "end".
  CGUILabel label(20, 20, 262, 3 * 13 + 5, ("short then " + std::string(60, 'W') + " end").c_str());
  label.SetHeaderStyle(false);
  label.SetDrawBackground(false);
  label.SetTextAlign(9);
  label.SetCharSize(9, 13);
  label.SetCharAdvance(7);
  const std::vector<D3DCOLOR> pixels = Draw(label);
  const GUIRect lines[] = {Ink(pixels, {0, 20, 640, 13}), Ink(pixels, {0, 33, 640, 13}), Ink(pixels, {0, 46, 640, 13})};
  for (const GUIRect& line : lines) {
    EXPECT_GT(line.width, 0);
    // The last letter takes its full 9 pixels: 33 * 7 + 9 = 240, within the 242 available.
    EXPECT_LE(line.x + line.width, 24 + 33 * 7 + 9) << "no line runs past 34 letters";
  }
  EXPECT_GT(lines[1].width, 33 * 7) << "the word fills a line";
  EXPECT_GT(lines[2].width, 28 * 7) << "the rest of the word and \"end\"";
}

TEST_F(GUIControlsDrawTest, ALabelAlignsByItsTwoLowBitsAndDrawsItsHeaderAboveTheText) {
  struct Case {
    uint32_t flags;
    int32_t left, right;  // where "abcd " (5 advances) lies
  };
  // At x 100, width 200: left 104..144, right 260..300, centred 180..220.
  const Case cases[] = {{1, 104, 144}, {9, 104, 144}, {2, 260, 300}, {0, 180, 220}, {8, 180, 220}, {12, 180, 220}};
  for (const Case& c : cases) {
    CGUILabel label(100, 100, 200, 60, "abcd");
    label.SetDrawBackground(false);
    label.SetHeaderStyle(false);
    label.SetTextAlign(c.flags);
    GUIRect ink = Ink(Draw(label), {0, 100, 640, 12});
    EXPECT_GE(ink.x, c.left) << c.flags;
    EXPECT_LE(ink.x + ink.width, c.right) << c.flags;
    // The trailing space leaves the last 8 pixels blank, so the d ends up to 8 pixels before that.
    // Ink past right - 16 therefore proves the d is drawn in its place.
    EXPECT_GT(ink.x + ink.width, c.right - 16) << c.flags;
  }
  CGUILabel label(100, 100, 200, 60, "Title");
  label.SetDrawBackground(false);
  // The constructor's text remains the header; replacing text changes the body below it.
  label.text = "body";
  std::vector<D3DCOLOR> pixels = Draw(label);
  EXPECT_GT(Ink(pixels, {0, 104, 640, 12}).width, 0);
  EXPECT_GT(Ink(pixels, {0, 124, 640, 12}).width, 0);
  // The mask keeps green and blue, which must both be 0 on the header's row.
  for (int py = 104; py < 116; ++py)
    for (int px = 100; px < 300; ++px) ASSERT_EQ(At(pixels, px, py) & 0xFFFF, 0u) << "the header is red";
}

TEST_F(GUIControlsDrawTest, AButtonOfColourZeroDrawsOnlyItsCaptionAndItsSelection) {
  WriteFile("Textures/halves.tga", StripeTga({0xFFFF0000, 0xFF00FF00}));
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "halves", 1));
  CGUIButton button(100, 100, 80, 40, "Play", scene->FindTexture("halves"));
  std::vector<D3DCOLOR> pixels = Draw(button);
  // The button spans 100 to 179, so x 110 lies in the red half and x 170 in the green one.
  EXPECT_EQ(At(pixels, 110, 105), 0xFFFF0000u);
  EXPECT_EQ(At(pixels, 170, 105), 0xFF00FF00u);

  button.colour = 0;
  button.selected = true;
  pixels = Draw(button);
  EXPECT_EQ(At(pixels, 110, 105), 0xFF000000u);
  EXPECT_EQ(At(pixels, 170, 105), 0xFF000000u);
  // The selection lies just outside the button: row 99 is above its first row and row 140 below
  // its last, 139.
  EXPECT_TRUE(shows(At(pixels, 140, 99), 0xC8C800)) << "lit top of the selection";
  EXPECT_TRUE(shows(At(pixels, 140, 140), 0x646400)) << "dark bottom";
  const GUIRect caption = Ink(pixels, {101, 101, 78, 38});
  EXPECT_GT(caption.width, 0);
  EXPECT_GE(caption.x, 102);
  // The caption sits in the lower half, whose middle line is at 120.
  EXPECT_GE(caption.y, 124);
}

TEST_F(GUIControlsDrawTest, AMenuItemLooksPressedWhileCheckedAndItsCaptionMovesIn) {
  CGUIMenuItem item(100, 100, 200, 40, "Ok");
  item.checkable = true;
  std::vector<D3DCOLOR> up = Draw(item);
  item.checked = true;
  std::vector<D3DCOLOR> down = Draw(item);
  // Unchecked: grey at half alpha lit at the top; checked: sunken, lit at the bottom.
  EXPECT_TRUE(shows(At(up, 150, 100), 0x848484));
  // Rows 100 and 139 are the first and last of an item 40 high, where the lit and dark edges run.
  EXPECT_TRUE(shows(At(up, 150, 139), 0x202020));
  EXPECT_TRUE(shows(At(down, 150, 100), 0x1F1F1F));
  EXPECT_TRUE(shows(At(down, 150, 139), 0x848484));
  // Two pixels are left off on each side so the lit edges are not taken for the caption.
  const GUIRect upCaption = Ink(up, {102, 102, 196, 36}), downCaption = Ink(down, {102, 102, 196, 36});
  ASSERT_GT(upCaption.width, 0);
  // Checking the item moves its caption one pixel left and one down.
  EXPECT_EQ(downCaption.x, upCaption.x - 1);
  EXPECT_EQ(downCaption.y, upCaption.y + 1);

  // The item is still checked from the drawing before. Drawing it as not checkable has to clear
  // that, and the look returns to the unchecked one.
  item.checkable = false;  // never shown checked
  std::vector<D3DCOLOR> plain = Draw(item);
  EXPECT_FALSE(item.checked);
  EXPECT_EQ(At(plain, 150, 100), At(up, 150, 100));
}

TEST_F(GUIControlsDrawTest, ARoundedMenuItemColoursItsFrameByState) {
  struct Case {
    const char* what;
    bool checkable, checked, hovered;
    D3DCOLOR colour;
  };
  const Case cases[] = {{"plain", false, false, false, 0xFFFFB000},
                        {"hovered", false, false, true, 0xFFFF0000},
                        {"checkable and checked", true, true, false, 0xFF32FF74},
                        {"checkable, hovered, unchecked", true, false, true, 0xFFFF0000}};
  for (const Case& c : cases) {
    // The caption is empty so that no glyph can cover the sampled pixels.
    CGUIMenuItem item(100, 100, 200, 40, "");
    item.rounded = true;
    item.checkable = c.checkable;
    item.checked = c.checked;
    item.hovered = c.hovered;
    std::vector<D3DCOLOR> pixels = Draw(item);
    EXPECT_EQ(At(pixels, 110, 120), c.colour) << c.what;
    // The corner pixel keeps the black of the clear, which a square frame would have painted over.
    EXPECT_EQ(At(pixels, 100, 100), 0xFF000000u) << c.what << ": the corner is round";
  }
}

TEST_F(GUIControlsDrawTest, AMenuItemShowsItsPictureInsteadOfItsCaptionOnlyWhenAsked) {
  WriteFile("Textures/blue.tga", StripeTga({0xFF0000FF}));
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "blue", 1));
  CGUIMenuItem item(100, 100, 200, 40, "Ok");
  item.picture = scene->FindTexture("blue");
  std::vector<D3DCOLOR> pixels = Draw(item);
  // The sample is the item's centre, where the picture stands in place of the caption.
  EXPECT_EQ(At(pixels, 200, 120), 0xFF0000FFu);

  item.checkable = true;
  // With this set and the item unchecked, neither picture nor caption is drawn; checking it below
  // brings the picture back.
  item.pictureOnlyWhenChecked = true;
  pixels = Draw(item);
  EXPECT_TRUE(shows(At(pixels, 200, 120), 0x404040)) << "the frame alone";
  EXPECT_EQ(Ink(pixels, {102, 102, 196, 36}).width, 0) << "no caption either";

  item.checked = true;
  pixels = Draw(item);
  EXPECT_EQ(At(pixels, 200, 120), 0xFF0000FFu);
  EXPECT_NE(At(pixels, 100, 120), 0xFF0000FFu) << "pressed in by a pixel";
  // The item covers columns 100 to 299. Checked, its picture leaves column 100 and reaches 300,
  // one pixel to the right.
  EXPECT_EQ(At(pixels, 300, 120), 0xFF0000FFu);
}

}  // namespace
