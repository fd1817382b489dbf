// The dome's colours: each vertex takes the daylight model's colour of its direction at the
// sky's time, with the exposure the pass before found, and the zenith shows it on the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "SkyTestUtil.h"

namespace {

using SkyDomeColours = SkyTest;

constexpr float kPi = 3.14159265f;

// Vertex (ring, segment) of the dome: 64 around, rings of pi / 64 from the zenith.
Vec3 domeDirection(int ring, int segment) {
  float theta = float(ring) * kPi / 64.0f, phi = float(segment) * 2.0f * kPi / 64.0f;
  return Vec3(std::sin(phi) * std::sin(theta), std::cos(theta), -std::cos(phi) * std::sin(theta)) * 500.0f;
}

TEST_F(SkyDomeColours, EachVertexTakesTheModelsColourAtTheSkysTime) {
  const int kVertices[][2] = {{0, 0}, {4, 50}, {10, 7}, {20, 33}, {31, 16}, {33, 63}};
  for (float hours : {6.5f, 12.0f, 15.0f, 19.0f, 0.0f}) {
    MakeSky(hours, 0.0f);
    ASSERT_TRUE(WaitForPasses(1));
    std::vector<D3DCOLOR> colours = DomeColours();
    ASSERT_EQ(colours.size(), 34u * 64u);
    CSkyModel model = ReferenceModel(hours);
    for (const auto& vertex : kVertices) {
      float highest = 1.0f;
      D3DCOLOR expected = model.GetColor(domeDirection(vertex[0], vertex[1]), sky->GetExposure(), &highest);
      EXPECT_TRUE(ColourNear(colours[size_t(vertex[0] * 64 + vertex[1])], expected, 1))
          << hours << " h, ring " << vertex[0] << " segment " << vertex[1];
    }
    // A bright day hides the stars behind the sky's alpha; the night lets them through.
    D3DCOLOR zenith = colours[0];
    if (hours == 12.0f) {
      EXPECT_GT(zenith >> 24, 200u);
    } else if (hours == 0.0f) {
      EXPECT_LT(zenith >> 24, 40u);
    }
    scene.reset();
  }
}

TEST_F(SkyDomeColours, TheZenithOnTheScreenIsTheModelsColourOverhead) {
  MakeSky(12.0f, 0.0f);
  ASSERT_TRUE(WaitForPasses(1));
  Look(Vec3(0, 1, 0));
  float highest = 1.0f;
  D3DCOLOR expected = ReferenceModel(12.0f).GetColor(Vec3(0, 1, 0), sky->GetExposure(), &highest);
  EXPECT_TRUE(ColourNear(Centre(RenderSky()), expected, 2));
}

// Seen from inside, in whichever direction: every pixel of a view that stays above the horizon.
TEST_F(SkyDomeColours, TheDomeCoversTheSkyWhicheverWayTheCameraLooks) {
  MakeSky(12.0f, 0.0f);
  ASSERT_TRUE(WaitForPasses(1));
  for (const Vec3& direction : {Vec3(0, 2, 1), Vec3(1, 2, 0.3f), Vec3(0, 1, 0), Vec3(-0.5f, 2.2f, -1)}) {
    Look(direction);
    std::vector<D3DCOLOR> pixels = RenderSky(0x00FF00FF);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x00FF00FFu), 0) << direction.x << " " << direction.z;
  }
}

}  // namespace
