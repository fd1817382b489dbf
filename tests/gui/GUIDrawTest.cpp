// Rectangles, bevels, arrows and shapes on the off-screen device.
#include <gtest/gtest.h>

#include <numbers>

#include "GUITestUtil.h"
#include "gui/GUIDraw.h"
#include "gui/GUIShape.h"

namespace {

using GUIDrawTest = GUIDrawFixture;

// The rectangle covers x 10 to 60 and y 10 to 40. The clip starts at 20, 15 and reaches past the
// other two sides, so 40 x 25 pixels are left. The bounds come from the pixels that differ from
// the cleared background, so they also show that nothing was drawn outside the clip.
TEST_F(GUIDrawTest, ARectangleIsCutToItsClip) {
  const GUIRect clip{20, 15, 100, 100};
  ::DrawRect(device, 10, 10, 50, 30, 0xFFFF0000, &clip, nullptr, 0.0f);
  std::vector<D3DCOLOR> pixels = ReadBackBuffer();
  EXPECT_EQ(InkBounds(pixels), (GUIRect{20, 15, 40, 25}));
  EXPECT_EQ(At(pixels, 30, 30), 0xFFFF0000u);

  // Lying on the clip's edge is not inside it.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ::DrawRect(device, 0, 15, 20, 30, 0xFFFF0000, &clip, nullptr, 0.0f);
  ::DrawRect(device, 20, 15, 0, 30, 0xFFFF0000, nullptr, nullptr, 0.0f);
  // Both rectangles leave no ink: the first ends at x 20, where the clip begins, and the second
  // has no width, even without a clip.
  EXPECT_EQ(InkBounds(ReadBackBuffer()), GUIRect{});
}

// The centre is 14 + 50, 54 + 10, which is 64, 64. Swapping the sides about it gives x 54 to 74
// and y 14 to 114, with one pixel allowed for rounding.
TEST_F(GUIDrawTest, AQuarterTurnStandsARectangleUpAboutItsCentre) {
  ::DrawRect(device, 14, 54, 100, 20, 0xFF00FF00, nullptr, nullptr, std::numbers::pi_v<float> / 2);
  EXPECT_TRUE(RectNear(InkBounds(ReadBackBuffer()), {54, 14, 20, 100}, 1));
}

TEST_F(GUIDrawTest, ArrowsPointByTheirAngle) {
  struct Case {
    float degrees;
    GUIRect bounds;  // tip 40 pixels from the centre, the base 20 behind it
  };
  // Zero degrees points up and angles grow clockwise. At 0 the tip is at y 64 - 40 = 24 and the
  // base at 64 + 20 = 84, hence a height of 60; at 90 the tip moves to x 104.
  for (const Case& c : {Case{0, {30, 24, 69, 60}}, Case{90, {44, 30, 60, 69}}, Case{180, {30, 44, 69, 60}},
                        Case{-90, {24, 30, 60, 69}}}) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawArrow(device, 64, 64, 40, c.degrees, 0xFFFFFFFF, nullptr, nullptr);
    EXPECT_TRUE(RectNear(InkBounds(ReadBackBuffer()), c.bounds, 1)) << c.degrees;
  }
}

// The first colour fills, the second draws the top and right edges, the third the bottom and left
// ones. The last column is 10 + 40 - 1 = 49 and the last row 10 + 20 - 1 = 29.
TEST_F(GUIDrawTest, BevelColoursOfZeroSkipTheirEdges) {
  DrawBevelRect(device, 10, 10, 40, 20, 0xFF0000FF, 0, 0xFF00FF00, nullptr, nullptr);
  std::vector<D3DCOLOR> pixels = ReadBackBuffer();
  EXPECT_EQ(At(pixels, 25, 10), 0xFF0000FFu);  // no top line
  EXPECT_EQ(At(pixels, 49, 20), 0xFF0000FFu);  // no right line
  EXPECT_EQ(At(pixels, 25, 29), 0xFF00FF00u);
  EXPECT_EQ(At(pixels, 10, 20), 0xFF00FF00u);
  EXPECT_EQ(InkBounds(pixels), (GUIRect{10, 10, 40, 20}));

  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawBevelRect(device, 10, 10, 40, 20, 0, 0xFFFF0000, 0, nullptr, nullptr);
  pixels = ReadBackBuffer();
  EXPECT_EQ(At(pixels, 25, 10), 0xFFFF0000u);
  EXPECT_EQ(At(pixels, 49, 20), 0xFFFF0000u);
  EXPECT_EQ(At(pixels, 25, 20), 0xFF000000u);  // no fill
}

TEST_F(GUIDrawTest, ARoundedFrameCutsItsCornersAndScales) {
  GUIShape shape;
  shape.BuildRoundedRect(60, 40, 16, 32);
  shape.BuildVertices();
  DrawShape(shape, device, 20, 20, 0xFFFFFFFF, nullptr, nullptr, 1.0f, 1.0f);
  std::vector<D3DCOLOR> pixels = ReadBackBuffer();
  EXPECT_EQ(InkBounds(pixels), (GUIRect{20, 20, 60, 40}));
  // The corner's radius is 16 about 36, 36. Pixel 22, 22 is some 19 away and stays black, while
  // 26, 26 is some 13 away and is filled.
  for (auto [px, py] : {std::pair{20, 20}, {79, 20}, {20, 59}, {79, 59}, {22, 22}})
    EXPECT_EQ(At(pixels, px, py), 0xFF000000u) << px << "," << py;
  for (auto [px, py] : {std::pair{50, 20}, {21, 40}, {50, 40}, {26, 26}})
    EXPECT_EQ(At(pixels, px, py), 0xFFFFFFFFu) << px << "," << py;

  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  const GUIRect clip{0, 0, 128, 50};
  // Doubling gives 120 x 80, of which the clip keeps the top 50 rows.
  DrawShape(shape, device, 0, 0, 0xFFFFFFFF, &clip, nullptr, 2.0f, 2.0f);
  EXPECT_EQ(InkBounds(ReadBackBuffer()), (GUIRect{0, 0, 120, 50}));
}

// Two points still go through BuildVertices, while the empty shape is drawn without ever being
// built; both must be accepted quietly.
TEST_F(GUIDrawTest, ShapesOfFewerThanThreeVerticesDrawNothing) {
  GUIShape shape;
  shape.points = {{0, 0}, {100, 100}};
  shape.BuildVertices();
  DrawShape(shape, device, 0, 0, 0xFFFFFFFF, nullptr, nullptr, 1.0f, 1.0f);
  GUIShape empty;
  DrawShape(empty, device, 0, 0, 0xFFFFFFFF, nullptr, nullptr, 1.0f, 1.0f);
  EXPECT_EQ(InkBounds(ReadBackBuffer()), GUIRect{});
}

}  // namespace
