// The lightmap baker on a small fixture: a floor with a block on it under a sun from one side.
#include <gtest/gtest.h>

#include "Lightmap.h"
#include "mesh/Primitives.h"

namespace contentgen {
namespace {

// The floor from (0, 0) to (100, 100), mapped onto a 32 x 32 lightmap.
LitTriangle floorHalf(bool second) {
  LitTriangle t;
  const Vec3 a(0, 0, 0), b(0, 0, 100), c(100, 0, 100), d(100, 0, 0);
  const Vec3 corners[2][3] = {{a, b, c}, {a, c, d}};
  for (int k = 0; k < 3; ++k) {
    t.corner[k] = corners[second][k];
    t.normal[k] = Vec3(0, 1, 0);
    t.texel[k][0] = t.corner[k].x * 0.32f;
    t.texel[k][1] = t.corner[k].z * 0.32f;
  }
  return t;
}

float brightness(const Image& image, float x, float z) {
  const Rgba& c = image.At(int(x * 0.32f), int(z * 0.32f));
  return c.r + c.g + c.b;
}

TEST(Lightmap, ABlockShadowsTheFloorAwayFromTheSunAndShadesItsSurroundings) {
  SkyLight light{Vec3(1, 1, 0).Normalized(), {0.6f, 0.6f, 0.6f, 1}, {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0, 1}, 40};
  Occluders occluders;
  Mesh block = Box(Vec3(45, 0, 30), Vec3(55, 30, 70));
  std::vector<Vec3> corners;
  for (const auto& t : block.triangles)
    for (uint32_t k : t) corners.push_back(block.vertices[k].position);
  occluders.AddGroup(corners);

  Image lit = BakeLightmap(32, 32, {floorHalf(false), floorHalf(true)}, occluders, light);
  float open = brightness(lit, 90, 50), shadowed = brightness(lit, 35, 50), far = brightness(lit, 10, 50);
  EXPECT_LT(shadowed, open * 0.75f);  // the sun comes from +x, so the shadow falls towards -x
  EXPECT_GT(far, shadowed);           // beyond the shadow's length the sun is back
  EXPECT_LT(brightness(lit, 50, 20), open);  // the sky is partly hidden beside the block
  EXPECT_NEAR(open, 3 * (0.6f * 0.7071f + 0.3f), 0.05f);
  // Every texel in the open was baked, the margin too: none is left black.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool underBlock = x >= 14 && x <= 17 && y >= 9 && y <= 22;
      if (!underBlock) {
        EXPECT_GT(lit.At(x, y).r, 0.1f) << x << "," << y;
      }
    }
}

TEST(Lightmap, TheGroundHeightCastsShadowsToo) {
  SkyLight light{Vec3(-1, 0.3f, 0).Normalized(), {0.6f, 0.6f, 0.6f, 1}, {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0, 1}, 40};
  Occluders occluders;
  occluders.ground = [](float x, float) { return x < -20 ? 200.0f : 0.0f; };  // a cliff towards the sun
  LitTriangle floor = floorHalf(false);
  floor.occluded = false;
  Image shaded = BakeLightmap(32, 32, {floor}, occluders, light);
  occluders.ground = nullptr;
  Image open = BakeLightmap(32, 32, {floor}, occluders, light);
  EXPECT_NEAR(brightness(shaded, 10, 60), 3 * 0.3f, 0.01f);  // the sky alone
  EXPECT_GT(brightness(open, 10, 60), brightness(shaded, 10, 60) + 0.4f);
}

}  // namespace
}  // namespace contentgen
