// The shortcuts of a bake's shadow rays answer as the full tests would: the tree of boxes visits
// every item whose box a ray meets, and the ground's ceiling never hides the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ArenaShapes.h"
#include "BoxTree.h"
#include "Noise.h"
#include "mesh/HeightField.h"

namespace contentgen {
namespace {

Vec3 randomDirection(Random& random) {
  Vec3 d(random.Signed(), random.Signed(), random.Signed());
  d.Normalize();
  return d;
}

TEST(ShadowRays, TheTreeVisitsExactlyTheItemsWhoseBoxesTheRayMeets) {
  Random random(11);
  std::vector<Bounds> items;
  for (int k = 0; k < 150; ++k) {
    Vec3 low(random.Range(-500, 500), random.Range(-50, 200), random.Range(-500, 500));
    items.push_back({low, low + Vec3(random.Range(1, 120), random.Range(1, 80), random.Range(1, 120))});
  }
  items.push_back(items[3]);  // two items with one box
  BoxTree tree;
  tree.Build(items);
  const Vec3 axisDirections[] = {Vec3(1, 0, 0), Vec3(0, -1, 0), Vec3(0, 0, 1)};
  for (int ray = 0; ray < 3000; ++ray) {
    Vec3 from(random.Range(-600, 600), random.Range(-60, 250), random.Range(-600, 600));
    Vec3 direction = ray < 300 ? axisDirections[ray % 3] : randomDirection(random);
    float distance = ray % 2 ? 300 : 20000;
    std::set<uint32_t> expected, visited;
    for (uint32_t k = 0; k < items.size(); ++k)
      if (RayMeetsBox(from, direction, distance, items[k])) expected.insert(k);
    EXPECT_FALSE(tree.AnyAlong(from, direction, distance, [&](uint32_t k) { return !visited.insert(k).second; }));
    ASSERT_EQ(visited, expected) << "ray " << ray;
  }
  BoxTree empty;
  empty.Build({});
  EXPECT_FALSE(empty.AnyAlong(Vec3(), Vec3(0, 1, 0), 100, [](uint32_t) { return true; }));
}

// Crowded grid lines, steep hills and a cliff, as the arenas' grounds have.
HeightField bumpyField() {
  return CentredField(3000, 40, 1.7f, [](float x, float z) {
    return 400 * std::sin(x / 300) * std::cos(z / 450) + (x > 200 ? 250.0f : 0.0f) + 30 * ValueNoise(x / 40, z / 40, 5);
  });
}

TEST(ShadowRays, TheGroundsCeilingIsNeverBelowTheGround) {
  HeightField field = bumpyField();
  GroundSamples ground(field);
  HeightCeiling ceiling = ground.Ceiling(32);
  std::vector<float> xs, zs;
  for (int k = 0; k <= field.columns; ++k) xs.push_back(GridLine(field, k, true));
  for (int k = 0; k <= field.rows; ++k) zs.push_back(GridLine(field, k, false));
  // Every corner and the points just beside it, where a rounding would fall into the next square.
  for (float x : xs)
    for (float z : zs)
      for (float dx : {-0.01f, 0.0f, 0.01f})
        for (float dz : {-0.01f, 0.0f, 0.01f}) ASSERT_GE(ceiling.Top(x + dx, z + dz), ground(x + dx, z + dz)) << x << "," << z;
  Random random(5);
  for (int k = 0; k < 100000; ++k) {
    float x = random.Range(-4000, 4000), z = random.Range(-4000, 4000);  // beyond the field too
    ASSERT_GE(ceiling.Top(x, z), ground(x, z)) << x << "," << z;
  }
  EXPECT_GE(ceiling.Highest(), 400.0f);
  EXPECT_TRUE(std::isinf(HeightCeiling().Top(0, 0)));
}

TEST(ShadowRays, RaysOverTheGroundAreBlockedAsWithoutItsCeiling) {
  HeightField field = bumpyField();
  Occluders withCeiling = GroundOccluders(field);
  Occluders without = withCeiling;
  without.groundCeiling = HeightCeiling();
  GroundSamples ground(field);
  Random random(7);
  int blocked = 0;
  for (int ray = 0; ray < 20000; ++ray) {
    float x = random.Range(-3500, 3500), z = random.Range(-3500, 3500);
    Vec3 from(x, ground(x, z) + random.Range(0.5f, 40), z);
    Vec3 direction = randomDirection(random);
    float distance = ray % 2 ? 300 : 20000;
    bool answer = without.Blocked(from, direction, distance);
    ASSERT_EQ(withCeiling.Blocked(from, direction, distance), answer) << "ray " << ray;
    blocked += answer;
  }
  // Both kinds of answer were asked for.
  EXPECT_GT(blocked, 2000);
  EXPECT_LT(blocked, 18000);
}

}  // namespace
}  // namespace contentgen
