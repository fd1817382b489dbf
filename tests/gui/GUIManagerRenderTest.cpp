// The GUI render: windows under and over the screen overlay items, the items' blending and text,
// and the queue while the GUI is not rendered.
#include <gtest/gtest.h>

#include "GUISceneTestUtil.h"

namespace {

using GUIManagerRenderTest = GUISceneTest;

ScreenOverlayItem rectItem(GUIRect rect, D3DCOLOR colour, int32_t blendMode = 1) {
  ScreenOverlayItem item("", rect.x, rect.y, rect.width, rect.height, colour, 1.0f, 1.0f, blendMode, 0.0f);
  item.clipWidth = 640;
  item.clipHeight = 480;
  return item;
}

TEST_F(GUIManagerRenderTest, OverlayItemsLieOverSomeWindowsAndUnderOthers) {
  AddStub("under", {100, 100, 200, 100})->colour = 0xFFFF0000;
  StubControl* over = AddStub("over", {250, 100, 100, 100});
  over->colour = 0xFF0000FF;
  over->underOverlay = false;
  StubControl* hidden = AddStub("hidden", {0, 0, 50, 50});
  hidden->colour = 0xFFFFFF00;
  hidden->visible = false;
  gui->QueueOverlayItem(rectItem({150, 150, 150, 100}, 0xFF00FF00));

  std::vector<D3DCOLOR> pixels = RenderGUI();
  EXPECT_EQ(At(pixels, 120, 120), 0xFFFF0000u);
  EXPECT_EQ(At(pixels, 160, 160), 0xFF00FF00u);  // the item over "under"
  EXPECT_EQ(At(pixels, 270, 160), 0xFF0000FFu);  // "over" over the item
  EXPECT_EQ(At(pixels, 200, 240), 0xFF00FF00u);
  EXPECT_EQ(At(pixels, 20, 20), 0xFF000000u);
  EXPECT_EQ(Calls("hidden.Render"), 0);
  EXPECT_TRUE(gui->GetOverlayItems().empty());
  EXPECT_EQ(At(RenderGUI(), 200, 240), 0xFF000000u);  // an item lasts one render
}

TEST_F(GUIManagerRenderTest, ItemsBlendByAlphaOrAddAndKeepToTheirClip) {
  AddStub("window", {0, 0, 640, 480})->colour = 0xFF0000FF;
  gui->QueueOverlayItem(rectItem({10, 10, 20, 20}, 0x80FF0000, 1));
  gui->QueueOverlayItem(rectItem({40, 10, 20, 20}, 0x80FF0000, 0));
  ScreenOverlayItem unclipped = rectItem({70, 10, 20, 20}, 0xFFFF0000);
  unclipped.clipWidth = unclipped.clipHeight = 0;  // as constructed: nothing shows
  gui->QueueOverlayItem(unclipped);
  ScreenOverlayItem turned = rectItem({100, 100, 100, 20}, 0xFF00FF00);
  turned.angle = 1.5707964f;
  turned.clipY = 100;  // the upper half of the turned rectangle is cut away
  gui->QueueOverlayItem(turned);

  std::vector<D3DCOLOR> pixels = RenderGUI();
  EXPECT_TRUE(ColourNear(At(pixels, 20, 20), 0xBF80007F, 2));
  EXPECT_TRUE(ColourNear(At(pixels, 50, 20), 0xFF8000FF, 2));
  EXPECT_EQ(At(pixels, 80, 20), 0xFF0000FFu);
  EXPECT_EQ(At(pixels, 150, 140), 0xFF00FF00u);
  EXPECT_EQ(At(pixels, 150, 95), 0xFF0000FFu);
  EXPECT_EQ(At(pixels, 150, 60), 0xFF0000FFu);
}

TEST_F(GUIManagerRenderTest, TexturedItemsRepeatBelowAScaleOfOne) {
  WriteFile("Textures/stripes.tga", StripeTga({0xFFFF0000, 0xFF00FF00}));
  struct Case {
    float uScale;
    std::vector<D3DCOLOR> bands;  // the colours of the rectangle's four 10-pixel quarters
  };
  for (const Case& c : {Case{1.0f, {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00}},
                        Case{0.5f, {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00}}}) {
    ScreenOverlayItem item = rectItem({100, 100, 40, 10}, 0xFFFFFFFF);
    item.name = "stripes";
    item.uScale = c.uScale;
    gui->QueueOverlayItem(item);
    std::vector<D3DCOLOR> pixels = RenderGUI();
    for (int band = 0; band < 4; ++band) EXPECT_EQ(At(pixels, 105 + 10 * band, 105), c.bands[band]) << c.uScale;
  }
  ASSERT_NE(scene->FindTexture("stripes"), nullptr);  // loaded once, on first use

  // A texture that cannot be found leaves the item untextured.
  ScreenOverlayItem missing = rectItem({100, 100, 40, 10}, 0xFF0000FF);
  missing.name = "nowhere";
  gui->QueueOverlayItem(missing);
  EXPECT_EQ(At(RenderGUI(), 105, 105), 0xFF0000FFu);
}

TEST_F(GUIManagerRenderTest, TextItemsDrawOnTheConsoleFontInTheirCells) {
  ASSERT_NE(scene->GetConsole()->GetFontTexture(), nullptr);
  ScreenOverlayItem text = rectItem({10, 10, 20, 30}, 0xFFFFFFFF);
  text.name = "#MW";
  gui->QueueOverlayItem(text);
  std::vector<D3DCOLOR> pixels = RenderGUI();
  int inkPerCell[2] = {0, 0};
  for (int py = 0; py < kHeight; ++py) {
    for (int px = 0; px < kWidth; ++px) {
      if (!(At(pixels, px, py) & 0xFFFFFF)) continue;
      ASSERT_TRUE(px >= 10 && px < 50 && py >= 10 && py < 40) << px << "," << py;
      ++inkPerCell[(px - 10) / 20];
    }
  }
  EXPECT_GT(inkPerCell[0], 30);
  EXPECT_GT(inkPerCell[1], 30);
}

TEST_F(GUIManagerRenderTest, WithoutRendersTheQueueKeepsOnlyTheLatestFrames) {
  // Free fly: updates run, renders do not, and the console keeps queueing.
  for (int frame = 0; frame < 50; ++frame) {
    gui->Update(scene.get());
    gui->QueueOverlayItem(rectItem({10, 10, 20, 20}, 0xFFFF0000));
  }
  EXPECT_LE(gui->GetOverlayItems().size(), 2u);
  // An item queued after a render is still drawn by the next one.
  RenderGUI();
  gui->QueueOverlayItem(rectItem({10, 10, 20, 20}, 0xFFFF0000));
  gui->Update(scene.get());
  EXPECT_EQ(At(RenderGUI(), 20, 20), 0xFFFF0000u);
}

}  // namespace
