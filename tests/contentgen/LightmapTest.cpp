// The lightmap baker on a small fixture: a floor with a block on it under a sun from one side.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ArenaModel.h"
#include "ArenaShapes.h"
#include "Lightmap.h"
#include "mesh/HeightField.h"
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

// Torchlight in a dark cave: a lamp lights the floor round it, fading with distance to nothing
// at its reach, and a wall between throws a shadow; a glowing triangle is at full brightness
// whatever falls on it.
TEST(Lightmap, ALampLightsTheFloorRoundItAndAWallShadowsItWhileGlowingPartsNeedNoLight) {
  SkyLight dark{Vec3(0, 1, 0), {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 40};
  dark.lamps.push_back({Vec3(20, 30, 50), {0.9f, 0.6f, 0.3f, 1}, 70});
  Occluders occluders;
  Mesh wall = Box(Vec3(45, 0, 0), Vec3(50, 60, 100));
  AddOccluders(occluders, wall, 4);
  LitTriangle glowing = floorHalf(false);
  for (int k = 0; k < 3; ++k) glowing.texel[k][0] = 0.2f * glowing.texel[k][0], glowing.texel[k][1] = 0.2f * glowing.texel[k][1];
  glowing.glows = true;
  Image lit = BakeLightmap(32, 32, {floorHalf(false), floorHalf(true)}, occluders, dark);
  float under = brightness(lit, 20, 50), aside = brightness(lit, 30, 50), beyond = brightness(lit, 70, 50);
  EXPECT_GT(under, 0.5f);
  EXPECT_GT(under, aside);
  EXPECT_GT(aside, 0.1f);
  EXPECT_FLOAT_EQ(beyond, 0.0f) << "behind the wall";
  const Rgba& c = lit.At(int(20 * 0.32f), int(50 * 0.32f));
  EXPECT_GT(c.r, c.g);
  EXPECT_GT(c.g, c.b);
  Image glow = BakeLightmap(32, 32, {glowing}, occluders, dark);
  EXPECT_FLOAT_EQ(glow.At(2, 1).r + glow.At(2, 1).g + glow.At(2, 1).b, 3.0f);
}

// An arena whose parts need more lightmap cells than there are is refused, not written with
// texels off its lightmap.
TEST(ArenaModelLightmap, PartsBeyondTheLightmapsCellsAreRefused) {
  HeightField field;
  field.columns = field.rows = 100;
  field.x1 = field.z1 = 1000;
  field.height = [](float, float) { return 0.0f; };
  Mesh many = HeightFieldMesh(field, 100);  // 20,000 triangles, a cell each
  ArenaModel model;
  model.AddPart(many, "stone", 100);
  FileList out;
  EXPECT_THROW(model.Encode(Occluders(), SkyLight{Vec3(0, 1, 0), {}, {}, {}, 40}, out, "Textures\\x\\lightmap.png"),
               std::length_error);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace contentgen
