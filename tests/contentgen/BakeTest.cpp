// Light baked into model textures: occlusion darkens where the model shuts the sky out, and the
// painted atlas leaves no background between its charts for filtering to pull in.
#include <gtest/gtest.h>

#include "mesh/Atlas.h"
#include "mesh/Primitives.h"
#include "models/Bake.h"

namespace contentgen {
namespace {

TEST(Bake, OcclusionDarkensWhereTheModelShutsTheSkyOut) {
  // A box standing on a floor: the floor by its foot sees less sky than the floor far off.
  Mesh scene = Box(Vec3(-100, -1, -100), Vec3(100, 0, 100));
  const uint32_t floorVertices = uint32_t(scene.vertices.size());
  scene.Append(Box(Vec3(-5, 0, -5), Vec3(5, 30, 5)));
  // Probe points on the floor's top: by the box, and at a corner.
  Mesh probes;
  probes.vertices = {{Vec3(6, 0, 0), Vec3(0, 1, 0)}, {Vec3(90, 0, 90), Vec3(0, 1, 0)}, {Vec3(0, 20, 0), Vec3(0, 1, 0)}};
  Mesh all = scene;
  all.Append(probes);
  std::vector<float> open = VertexOcclusion(all, 64, 40);
  float byTheBox = open[all.vertices.size() - 3], farOff = open[all.vertices.size() - 2];
  EXPECT_FLOAT_EQ(farOff, 1.0f);
  EXPECT_LT(byTheBox, 0.8f);
  EXPECT_GT(byTheBox, 0.2f);  // half the sky is still open
  // A point buried inside the box (a limb's end inside a hoof) is not shut in by the box's
  // back faces, or it would darken the visible length of the triangles that reach it.
  EXPECT_FLOAT_EQ(open.back(), 1.0f);
  // The box's top sees all of it.
  for (uint32_t i = floorVertices; i < scene.vertices.size(); ++i) {
    if (scene.vertices[i].normal.y < 0.5f) continue;
    EXPECT_FLOAT_EQ(open[i], 1.0f);
  }
}

TEST(Bake, ThePaintedAtlasHasNoBackgroundBetweenCharts) {
  Mesh box = Box(Vec3(), Vec3(10, 10, 10));
  PlaceInAtlas(box, PackAtlas({{30, 20}}, 64, 2)[0], 64);
  Material red = Flat(0xFF0000);
  std::vector<const Material*> materials(box.triangles.size(), &red);
  Image atlas = PaintAtlas(box, materials, std::vector<float>(box.vertices.size(), 1.0f), 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const Rgba& c = atlas.At(x, y);
      ASSERT_EQ(c.a, 1.0f);
      // Lit red everywhere, the texels beyond the chart included: never black or another hue.
      ASSERT_GT(c.r, 0.2f) << x << "," << y;
      ASSERT_LT(c.g + c.b, 0.05f) << x << "," << y;
    }
}

}  // namespace
}  // namespace contentgen
