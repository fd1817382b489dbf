// Where flowers grow: which terrain faces take them and how many, where on the face they land,
// and the clusters and detail lists they are drawn in.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "FlowerTerrain.h"
#include "effects/CFlowerManager.h"
#include "platform/crt/Rand.h"

namespace {

// Grows flowers on terrains built in memory and compares the result with values worked out by
// hand, with no device or scene involved. The first two tests take the area and inside tests on
// their own. The fixture then puts single faces through Generate, and the cluster tests feed bare
// positions to ClusterFlowers. The last test runs the whole path on one field and checks the
// clusters against the greedy rule. Flower counts follow from area and slope alone, but positions
// come from the crt generator, so tests that compare positions must seed it first.
constexpr float kPi = 3.14159265f;

// The square of the given side, level and looking up, turned about the x axis by `tilt`
// degrees, or wound the other way round to look down.
std::vector<Vec3> Square(float side, float tilt = 0.0f, bool down = false) {
  // The tilt keeps the side lengths and shrinks only the footprint: a side of 100 at 60 degrees
  // puts the far corners at y 86.6 and z 50, so the area stays 10000 while the ground covered
  // halves to 5000.
  const float c = std::cos(tilt * kPi / 180), s = std::sin(tilt * kPi / 180);
  std::vector<Vec3> corners;
  for (auto [x, z] : {std::pair{0.0f, 0.0f}, {side, 0.0f}, {side, side}, {0.0f, side}})
    corners.push_back(Vec3(x, z * s, z * c));
  // Trading the second and fourth corners reverses the winding but keeps the first corner and the
  // outline, so the area is unchanged and only the normal flips.
  if (down) std::swap(corners[1], corners[3]);
  return corners;
}

// An L of two 100 x 100 squares side by side and one on top of the first.
std::vector<Vec3> lShape() {
  // The corner at (100, 0, 100) is the concave one. The bounding square measures 40000 but the L
  // only 30000, so code that filled the bounds would give the wrong area and put flowers in the
  // empty quarter.
  return {Vec3(0, 0, 0), Vec3(200, 0, 0), Vec3(200, 0, 100), Vec3(100, 0, 100), Vec3(100, 0, 200), Vec3(0, 0, 200)};
}

// The crossing number's independent twin: the winding number of the outline about the point.
bool windsAround(const FlowerPoint2D& p, const std::vector<FlowerPoint2D>& outline) {
  // Adds up the signed angle each edge spans as seen from the point. The sum is a full turn of 2
  // pi either way inside and 0 outside, so pi is a threshold far from both.
  double turned = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const FlowerPoint2D& a = outline[i];
    const FlowerPoint2D& b = outline[(i + 1) % outline.size()];
    // The remainder folds each difference into -pi to pi, because atan2 jumps at the half turn:
    // going from 170 to -170 degrees is a step of 20, not -340.
    turned += std::remainder(std::atan2(b.z - p.z, b.x - p.x) - std::atan2(a.z - p.z, a.x - p.x), 2 * M_PI);
  }
  return std::fabs(turned) > M_PI;
}

TEST(FaceAreaNormal, TheAreaOfThePolygonAndTheNormalOfItsFirstCorners) {
  const struct {
    std::vector<Vec3> corners;
    float area;
    Vec3 normal;
  } cases[] = {
      {{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 1)}, 0.5f, Vec3(0, 1, 0)},
      {Square(100), 10000, Vec3(0, 1, 0)},
      {Square(100, 0, true), 10000, Vec3(0, -1, 0)},
      {Square(100, 60), 10000, Vec3(0, 0.5f, -0.8660254f)},
      {lShape(), 30000, Vec3(0, 1, 0)},
  };
  for (const auto& c : cases) {
    FlowerTerrain terrain;
    terrain.AddFace(c.corners, terrain.AddMaterial("grass"));
    Vec3 normal;
    // The tolerance grows with the area, 0.3 for the L but 0.000005 for the small triangle, as
    // float rounding does. This call also fills in the normal that the next line reads.
    EXPECT_NEAR(FaceAreaNormal(terrain.faces[0], terrain, normal), c.area, c.area * 1e-5f);
    EXPECT_NEAR((normal - c.normal).Length(), 0.0f, 1e-5f);
  }
}

TEST(PointInPolygon2D, AgreesWithTheWindingNumberAroundAConcaveOutline) {
  const std::vector<FlowerPoint2D> star = {{0, 10}, {3, 3}, {10, 2}, {4, -2}, {6, -9}, {0, -4}, {-6, -9}, {-4, -2},
                                           {-10, 2}, {-3, 3}};
  // Counts the samples that fall inside, since a grid lying wholly outside the star would agree
  // without proving anything.
  int inside = 0;
  // The odd starting offsets keep the samples off the whole-number coordinates of the star's
  // corners, where being inside or outside is ambiguous.
  for (float x = -11.05f; x < 11; x += 0.5f)
    for (float z = -10.05f; z < 11; z += 0.5f) {
      const FlowerPoint2D p{x, z};
      ASSERT_EQ(PointInPolygon2D(p, star), windsAround(p, star)) << x << ", " << z;
      inside += windsAround(p, star);
    }
  EXPECT_GT(inside, 100);
}

class FlowerFaces : public ::testing::Test {
 protected:
  // Seeds before each test, so a test draws the same numbers whether it runs alone or after
  // others.
  void SetUp() override { crt::srand(11); }

  // The flowers one face of the material grows.
  std::vector<FlowerRecord> Grow(const std::vector<Vec3>& corners, const std::string& material,
                                 uint16_t materialIndex = 0) {
    // The terrain is new for each call but the manager is not, so the counts hold only if Generate
    // replaces the flowers of the call before.
    FlowerTerrain terrain;
    terrain.AddMaterial(material);
    terrain.AddFace(corners, materialIndex);
    manager.Generate(terrain);
    return manager.GetFlowers();
  }

  CFlowerManager manager;
};

TEST_F(FlowerFaces, AFaceTakesItsLevelWeightedAreaOver256FlowersWhenItIsGrassLevelEnoughAndLargeEnough) {
  const struct {
    const char* what;
    std::vector<Vec3> corners;
    const char* material;
    uint16_t materialIndex;
    size_t flowers;
  } cases[] = {
      {"a level square of grass", Square(100), "grass", 0, 39},
      {"the word in capitals", Square(100), "Meadow_GRASS_02", 0, 39},
      {"only its first four letters", Square(100), "gras", 0, 0},
      {"no material", Square(100), "grass", TerrainFace::kNoMaterial, 0},
      {"a material past the table", Square(100), "grass", 1, 0},
      {"tilted by 60 degrees: half the weight", Square(100, 60), "grass", 0, 19},
      {"tilted by 79 degrees", Square(100, 79), "grass", 0, 7},
      {"tilted by 81 degrees", Square(100, 81), "grass", 0, 0},
      {"looking down", Square(100, 0, true), "grass", 0, 0},
      {"the smallest face, 25 x 25", Square(25), "grass", 0, 2},
      {"just too small", Square(24.9f), "grass", 0, 0},
      {"an L outline", lShape(), "grass", 0, 117},
      {"first three corners on one line",
       {Vec3(0, 0, 0), Vec3(50, 0, 0), Vec3(100, 0, 0), Vec3(100, 0, 100), Vec3(0, 0, 100)}, "grass", 0, 0},
  };
  // The generator is not seeded again between cases, so the expected counts must not depend on
  // what was drawn before.
  for (const auto& c : cases) {
    EXPECT_EQ(Grow(c.corners, c.material, c.materialIndex).size(), c.flowers) << c.what;
  }
}

TEST_F(FlowerFaces, FlowersLandInsideTheOutlineOnTheFacePlaneWithTheirOwnLooks) {
  // The L, raised and sloping up toward +z by 30 degrees.
  std::vector<Vec3> corners = lShape();
  // Raising corners by their z leaves the footprint alone. The sloping area is about 34641, and
  // the weight of cos 30 brings it back to 30000; without the weight the count would be 135.
  for (Vec3& corner : corners) corner.y = 50 + corner.z * std::tan(30 * kPi / 180);
  const std::vector<FlowerRecord> flowers = Grow(corners, "grass");
  ASSERT_EQ(flowers.size(), 117u);  // the level area it covers, 30000, over 256
  std::set<const CFlowerMesh*> meshes;
  for (const FlowerRecord& flower : flowers) {
    const Vec3& p = flower.position;
    // The last condition shuts out the quarter of the bounding square that the L leaves empty.
    EXPECT_TRUE(p.x > 0 && p.z > 0 && p.x < 200 && p.z < 200 && (p.x < 100 || p.z < 100)) << p.x << ", " << p.z;
    EXPECT_NEAR(p.y, 50 + p.z * std::tan(30 * kPi / 180), 1e-3f);
    EXPECT_GE(flower.scale, 0.7f);
    EXPECT_LE(flower.scale, 1.0f);
    // Sine and cosine must belong to one angle, or the flower would be stretched as well as
    // turned.
    EXPECT_NEAR(flower.sine * flower.sine + flower.cosine * flower.cosine, 1.0f, 1e-5f);
    meshes.insert(flower.mesh);
  }
  // The records point at the manager's own two meshes, so they are good only while the manager
  // lives. Among 117 flowers both shapes must turn up.
  EXPECT_EQ(meshes, (std::set<const CFlowerMesh*>{&manager.GetBlade(), &manager.GetPlant()}));
}

TEST_F(FlowerFaces, FacesWhoseCornersRunPastTheVerticesGrowNothing) {
  FlowerTerrain terrain;
  const uint16_t grass = terrain.AddMaterial("grass");
  terrain.AddFace(Square(100), grass);
  // Pushed directly because AddFace appends its own vertices and so cannot overrun them. It sits
  // between two good faces, so the total also shows that generation goes on after skipping it.
  terrain.faces.push_back({2, 4, grass});  // corners 2 .. 5 of 4
  terrain.faces.push_back({0, 3, grass});  // the first three corners alone: a triangle of 5000
  manager.Generate(terrain);
  EXPECT_EQ(manager.GetFlowers().size(), 39u + 19u);
}

// Reach is measured from the first flower, not from member to member: in the first case 200 is
// only 60 from the member at 140 but starts a new cluster. In the second case the flower at (100,
// 120, 100) is 141 from the first on the flat but 185 in space, so it goes to the next cluster.
TEST(ClusterFlowers, EachClusterTakesTheFirstFlowerLeftAndEveryFlowerLeftWithin150OfIt) {
  const struct {
    std::vector<Vec3> positions;
    std::vector<std::vector<int>> clusters;
  } cases[] = {
      {{Vec3(0, 0, 0), Vec3(100, 0, 0), Vec3(140, 0, 0), Vec3(200, 0, 0), Vec3(290, 0, 0), Vec3(400, 0, 0)},
       {{0, 1, 2}, {3, 4}, {5}}},
      // Distance is measured in space, and 150 itself is out of reach.
      {{Vec3(0, 0, 0), Vec3(0, 150, 0), Vec3(0, 0, 149.9f), Vec3(100, 120, 100), Vec3(100, 0, 100)},
       {{0, 2, 4}, {1, 3}}},
      {{Vec3(500, 0, 0), Vec3(0, 0, 0), Vec3(450, 0, 0), Vec3(-100, 0, 0)}, {{0, 2}, {1, 3}}},
  };
  for (const auto& c : cases) {
    std::vector<FlowerRecord> flowers;
    for (const Vec3& p : c.positions) flowers.push_back({p});
    const std::vector<FlowerCluster> clusters = ClusterFlowers(flowers);
    ASSERT_EQ(clusters.size(), c.clusters.size());
    for (size_t i = 0; i < clusters.size(); ++i) {
      std::vector<int> members;
      for (const auto& list : clusters[i].lists) members.insert(members.end(), list.begin(), list.end());
      EXPECT_EQ(members, c.clusters[i]);
      // The centre is the position of the flower that started the cluster, not the mean of its
      // members.
      EXPECT_EQ(clusters[i].centre, c.positions[c.clusters[i][0]]);
    }
  }
}

TEST(ClusterFlowers, MembersSplitIntoATenthThenThirtyFivePercentThenTheRestInOrder) {
  const struct {
    int members, far, middle;
  } cases[] = {{1, 0, 0}, {9, 0, 3}, {10, 1, 3}, {20, 2, 7}, {60, 6, 21}, {100, 10, 35}};
  // Both shares round down and the last list takes what remains: 20 members split into 2, 7 and
  // 11, and 9 into 0, 3 and 6.
  for (const auto& c : cases) {
    // All members share one position, so they must form a single cluster and only the split is
    // tested.
    std::vector<FlowerRecord> flowers(c.members, FlowerRecord{Vec3(5, 5, 5)});
    const std::vector<FlowerCluster> clusters = ClusterFlowers(flowers);
    ASSERT_EQ(clusters.size(), 1u);
    std::vector<int32_t> all;
    for (const auto& list : clusters[0].lists) all.insert(all.end(), list.begin(), list.end());
    EXPECT_EQ(clusters[0].lists[0].size(), size_t(c.far)) << c.members;
    EXPECT_EQ(clusters[0].lists[1].size(), size_t(c.middle)) << c.members;
    for (int i = 0; i < c.members; ++i) EXPECT_EQ(all[i], i);
  }
}

// A 4 x 4 field of 200-unit grass squares beside rock, and a slope of grass too steep to hold.
FlowerTerrain meadow() {
  FlowerTerrain terrain;
  const uint16_t grass = terrain.AddMaterial("grass_meadow"), rock = terrain.AddMaterial("rock");
  for (int i = 0; i < 16; ++i) {
    // Column from the remainder, row from the quotient: square 6 starts at x 400, z 200. The grass
    // fills 0 to 800 both ways.
    const float x = 200.0f * (i % 4), z = 200.0f * (i / 4);
    terrain.AddSquare(x, z, x + 200, z + 200, 0, grass);
    // Rock starts at x 1000, so a flower grown on it would break the test's bound of 800 on x.
    terrain.AddSquare(x + 1000, z, x + 1200, z + 200, 0, rock);
  }
  std::vector<Vec3> steep = Square(200, 85);
  // Moves the steep face wholly below z 0, so a flower grown there would be caught by its negative
  // z.
  for (Vec3& corner : steep) corner.z -= 300;
  terrain.AddFace(steep, grass);
  return terrain;
}

TEST(FlowerGeneration, AFixedSeedGrowsTheSameMeadowInGreedyClustersOfEveryFlower) {
  const FlowerTerrain terrain = meadow();
  CFlowerManager first, second, third;
  // The generator is shared by the three managers, so it is seeded anew before each Generate;
  // otherwise the second would carry on where the first stopped.
  crt::srand(5);
  first.Generate(terrain);
  crt::srand(5);
  second.Generate(terrain);
  crt::srand(6);
  third.Generate(terrain);
  const std::vector<FlowerRecord>& flowers = first.GetFlowers();
  // Each square gives 40000 / 256, rounded down to 156; rounding is per face, not over the field.
  ASSERT_EQ(flowers.size(), 16u * 156u);
  ASSERT_EQ(second.GetFlowers().size(), flowers.size());
  ASSERT_EQ(third.GetFlowers().size(), flowers.size());
  size_t same = 0, sameWithOtherSeed = 0;
  for (size_t i = 0; i < flowers.size(); ++i) {
    EXPECT_LT(flowers[i].position.x, 800.0f);
    EXPECT_GE(flowers[i].position.z, 0.0f);
    same += flowers[i].position == second.GetFlowers()[i].position;
    sameWithOtherSeed += flowers[i].position == third.GetFlowers()[i].position;
  }
  EXPECT_EQ(same, flowers.size());
  EXPECT_EQ(sameWithOtherSeed, 0u);

  // Every flower is in one cluster, within reach of its centre and of no earlier cluster's, and
  // each cluster is seeded by its lowest flower.
  const std::vector<FlowerCluster>& clusters = first.GetClusters();
  ASSERT_EQ(clusters.size(), second.GetClusters().size());
  // -1 marks a flower not yet claimed, which exposes both a flower listed twice and one left out.
  std::vector<int> clusterOf(flowers.size(), -1);
  int32_t lastSeed = -1;
  for (size_t k = 0; k < clusters.size(); ++k) {
    int32_t seed = INT32_MAX;
    for (const auto& list : clusters[k].lists)
      for (int32_t index : list) {
        ASSERT_EQ(clusterOf[index], -1);
        clusterOf[index] = int(k);
        seed = std::min(seed, index);
        const Vec3 d = flowers[index].position - clusters[k].centre;
        // Squared distance against 150 squared, strictly less because 150 itself is out of reach.
        EXPECT_LT(Vec3Dot(d, d), 22500.0f);
      }
    EXPECT_EQ(clusters[k].centre, flowers[seed].position);
    EXPECT_GT(seed, lastSeed);
    lastSeed = seed;
  }
  for (size_t i = 0; i < flowers.size(); ++i) {
    ASSERT_GE(clusterOf[i], 0);
    // Only earlier clusters are checked: a flower may well lie within reach of a later centre,
    // since the earlier cluster had first claim.
    for (int k = 0; k < clusterOf[i]; ++k) {
      const Vec3 d = flowers[i].position - clusters[k].centre;
      EXPECT_GE(Vec3Dot(d, d), 22500.0f);
    }
  }
}

}  // namespace
