// Window frames on the device: the square frame with its title and scroll bar, the rounded one,
// and a nested window kept inside its parent.
#include <gtest/gtest.h>

#include "GUISceneTestUtil.h"
#include "gui/CGUIWindow.h"
#include "render/CTexture.h"

namespace {

class GUIWindowDrawTest : public GUISceneTest {
 protected:
  CGUIWindow* AddWindow(GUIRect rect, const char* caption) {
    auto* window = new CGUIWindow(rect.x, rect.y, rect.width, rect.height, caption);
    window->Show(scene.get());
    gui->AddWindow(window);
    return window;
  }
};

constexpr D3DCOLOR kFill = 0xFF203040;

// Colours compared without the back buffer's alpha, which the blending changes too.
::testing::AssertionResult showsColour(D3DCOLOR actual, D3DCOLOR expected) {
  return ColourNear(actual | 0xFF000000, expected | 0xFF000000, 3);
}

TEST_F(GUIWindowDrawTest, ASquareWindowDrawsItsTitleCaptionAndScrollBar) {
  CGUIWindow* window = AddWindow({20, 20, 200, 150}, "Moves");
  window->SetBackColor(kFill);
  window->SetScrollBar(true);
  window->SetScrollVertical(true);
  std::vector<D3DCOLOR> pixels = RenderGUI();
  struct Case {
    const char* what;
    int px, py;
    D3DCOLOR colour;
  };
  // The bar runs at x 206..219 from y 38 down; the thumb clamps to the top of its track.
  const std::vector<Case> cases = {
      {"fill", 100, 100, kFill},
      {"title top line", 200, 20, 0xFFC39494},  // over the band, over the bevel's light edge
      {"bevel left (dark)", 20, 100, 0xFF000000},
      {"bevel bottom (dark)", 100, 169, 0xFF000000},
      {"title band", 200, 30, 0xFF505860},  // right of the caption
      {"title bottom line", 200, 37, 0xFF282C30},
      {"up arrow", 213, 40, 0xFFC8C8C8},
      {"down arrow", 213, 166, 0xFFC8C8C8},
      {"thumb", 213, 59, 0xFF747C20},
      {"outside", 230, 100, 0xFF000000},
  };
  for (const Case& c : cases) EXPECT_TRUE(showsColour(At(pixels, c.px, c.py), c.colour)) << c.what;
  EXPECT_EQ(window->scrollThumb.x, 206);
  EXPECT_EQ(window->scrollThumb.y, 52);
  EXPECT_EQ(window->scrollThumb.width, 14);

  // The caption's white glyphs lie in the title band from x + 8.
  int caption = 0;
  for (int py = 20; py < 38; ++py)
    for (int px = 20; px < 206; ++px) {
      D3DCOLOR colour = At(pixels, px, py);
      if ((colour & 0xFF) > 0xA0 && ((colour >> 8) & 0xFF) > 0xA0) {
        EXPECT_GE(px, 28);
        ++caption;
      }
    }
  EXPECT_GT(caption, 40);
}

TEST_F(GUIWindowDrawTest, ARoundedWindowCastsAShadowAndColoursItsTitle) {
  CGUIWindow* window = AddWindow({100, 100, 200, 150}, "");
  window->rounded = true;
  window->SetBackColor(kFill);
  std::vector<D3DCOLOR> pixels = RenderGUI(0xFF808080);
  EXPECT_TRUE(showsColour(At(pixels, 101, 101), 0xFF808080));  // the corner is cut
  EXPECT_TRUE(showsColour(At(pixels, 200, 200), kFill));
  EXPECT_TRUE(showsColour(At(pixels, 200, 252), 0xFF505050));  // the shadow below the frame
  EXPECT_TRUE(showsColour(At(pixels, 200, 120), 0xFFC47811));  // 0xBCFF9200 over the fill
  EXPECT_TRUE(showsColour(At(pixels, 200, 140), kFill));       // below the 35-pixel band

  window->hovered = true;
  EXPECT_TRUE(showsColour(At(RenderGUI(), 200, 120), 0xFFFF9200));
}

TEST_F(GUIWindowDrawTest, ANestedWindowStaysInsideItsParent) {
  CGUIWindow* parent = AddWindow({20, 20, 100, 100}, "");
  parent->SetTitleBar(false);
  parent->SetBackColor(kFill);
  CGUIWindow child(60, 60, 80, 80, "");
  child.rounded = true;
  child.SetBackColor(0xFF00FF00);
  child.Show(scene.get());
  parent->AddChild(&child);
  std::vector<D3DCOLOR> pixels = RenderGUI();
  EXPECT_TRUE(showsColour(At(pixels, 110, 90), 0xFFBCAF00));  // the title band inside
  EXPECT_EQ(At(pixels, 130, 90), 0xFF000000u);                  // and beyond the parent's edge
  EXPECT_EQ(At(pixels, 110, 130), 0xFF000000u);
  parent->ClearChildren();
}

TEST_F(GUIWindowDrawTest, ABackgroundTextureSpansTheWindowAndScrollsEachFrame) {
  WriteFile("Textures/halves.tga", StripeTga({0xFFFF0000, 0xFF00FF00}));
  ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "halves", 1));
  CGUIWindow* window = AddWindow({20, 20, 40, 40}, "");
  window->SetTitleBar(false);
  window->SetBackColor(0xFFFFFFFF);
  window->backgroundTexture = scene->FindTexture("halves");
  window->texSpeedU = 0.5f;
  std::vector<D3DCOLOR> pixels = RenderGUI();
  EXPECT_TRUE(showsColour(At(pixels, 30, 40), 0xFFFF0000));
  EXPECT_TRUE(showsColour(At(pixels, 50, 40), 0xFF00FF00));
  EXPECT_FLOAT_EQ(window->texOffsetU, 0.5f);
  pixels = RenderGUI();  // shifted by half its width, wrapping round
  EXPECT_TRUE(showsColour(At(pixels, 30, 40), 0xFF00FF00));
  EXPECT_TRUE(showsColour(At(pixels, 50, 40), 0xFFFF0000));
}

TEST_F(GUIWindowDrawTest, ACaptionUsesTheWindowsOwnFontSheet) {
  IDirect3DTexture8* red = nullptr;
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &red), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(red->LockRect(0, &locked, nullptr, 0), D3D_OK);
  *static_cast<DWORD*>(locked.pBits) = 0xFFFF0000;
  red->UnlockRect(0);
  CTexture font(red);
  red->Release();
  CGUIWindow* window = AddWindow({20, 20, 200, 100}, "A");
  window->SetBackColor(0xFF000000);
  window->SetFont(&font);
  // Every texel of the sheet is red: the glyph quad of "A" shows as a red cell of 31 x 33.
  std::vector<D3DCOLOR> pixels = RenderGUI();
  EXPECT_TRUE(showsColour(At(pixels, 30, 25), 0xFFFF0000));
  EXPECT_TRUE(showsColour(At(pixels, 57, 53), 0xFFFF0000));
  EXPECT_FALSE(showsColour(At(pixels, 60, 45), 0xFFFF0000));
  gui->DeleteAllWindows();
}

TEST_F(GUIWindowDrawTest, AWindowWithoutBorderBackColourTitleOrBarDrawsNothing) {
  CGUIWindow* window = AddWindow({20, 20, 100, 100}, "Hidden frame");
  window->SetOpaque(false);
  window->SetUseBackColor(false);
  window->SetTitleBar(false);
  std::vector<D3DCOLOR> pixels = RenderGUI();
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF000000u), static_cast<long>(pixels.size()));
}

}  // namespace
