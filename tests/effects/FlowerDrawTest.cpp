// The flowers on screen: the detail lists the distance lets through and their fading, the
// clusters behind the camera, the sway of those drawn, and a level without terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "FlowerFixture.h"

namespace {

constexpr float kPi = 3.14159265f;

// One cluster at the origin with a flower in each list: list 0 at x = -20, list 1 at 0 and
// list 2 at 20.
CacheBytes ThreeListCluster() {
  return CacheBytes().I32(1).I32(3).Position(-20, 0, 0).Position(0, 0, 0).Position(20, 0, 0).I32(1)
      .Position(0, 0, 0).I32(3).I32(1).I32(0).I32(1).I32(1).I32(1).I32(2);
}

// One flower of list 0 in each of clusters at these places.
CacheBytes Clusters(const std::vector<Vec3>& centres) {
  CacheBytes bytes;
  bytes.I32(1).I32(int32_t(centres.size()));
  for (const Vec3& c : centres) bytes.Position(c.x, c.y, c.z);
  bytes.I32(int32_t(centres.size()));
  for (size_t i = 0; i < centres.size(); ++i)
    bytes.Position(centres[i].x, centres[i].y, centres[i].z).I32(3).I32(1).I32(int32_t(i)).I32(0).I32(0);
  return bytes;
}

// The angle a rotation turns by, in degrees.
float TurnDegrees(const Quaternion& q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return 2.0f * std::acos(std::min(1.0f, std::fabs(q.w) / length)) * 180.0f / kPi;
}

bool IsIdentity(const Quaternion& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1; }

class FlowerDraw : public FlowerScene {
 protected:
  void SetUp() override {
    FlowerScene::SetUp();
    terrain.AddSquare(0, 0, 100, 100, 0, terrain.AddMaterial("grass"));
    scene->SetBGColor(true, 0xFF000000);
  }

  CFlowerManager* Load(const CacheBytes& cache) {
    WriteFile("arena.gcf", cache.Bytes());
    CFlowerManager* manager = Remake();
    EXPECT_FALSE(manager->GetFlowers().empty());
    return manager;
  }

  // The frame seen from `distance` above and in front of the origin, with a view 64 units wide
  // there.
  std::vector<D3DCOLOR> Seen(float distance) {
    const Vec3 eye = Vec3(0, 0.3f, -1).Normalized() * distance;
    scene->SetFOVAndClipPlanes(2 * std::atan(32 / distance) * 180 / kPi, 1, 20000);
    scene->LookAt(eye, Vec3(0, 12, 0), 0);
    scene->RenderFrame();
    return ShownFrame();
  }
};

int Brightness(D3DCOLOR p) { return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF); }

// The pixels of one third of the frame, left to right, that are lit in both frames.
template <typename Visit>
void ForLitPixels(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b, int third, Visit visit) {
  for (int y = 0; y < 64; ++y)
    for (int x = third * 64 / 3; x < (third + 1) * 64 / 3; ++x) {
      const int i = y * 64 + x;
      if (Brightness(a[i]) > 20 && Brightness(b[i]) > 20) visit(Brightness(a[i]), Brightness(b[i]));
    }
}

// How bright one third of a frame is against the same third of an opaque one: the median of the
// pixels' ratios, so that the few where a flower's parts overlap, and blend twice, do not count.
float Fade(const std::vector<D3DCOLOR>& frame, const std::vector<D3DCOLOR>& opaque, int third) {
  std::vector<float> ratios;
  ForLitPixels(frame, opaque, third, [&](int a, int b) { ratios.push_back(a / float(b)); });
  if (ratios.size() < 5) return -1;
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  return ratios[ratios.size() / 2];
}

bool Dark(const std::vector<D3DCOLOR>& frame, int third) {
  int lit = 0;
  ForLitPixels(frame, frame, third, [&](int, int) { ++lit; });
  return lit == 0;
}

TEST_F(FlowerDraw, NearerDistancesAddTheDetailListsAndEachFadesOutBeforeItsFarLimit) {
  Load(ThreeListCluster());
  const std::vector<D3DCOLOR> near = Seen(400);  // every list opaque
  for (int third = 0; third < 3; ++third) ASSERT_NEAR(Fade(near, near, third), 1.0f, 1e-6f) << third;

  const std::vector<D3DCOLOR> at2000 = Seen(2000);
  EXPECT_NEAR(Fade(at2000, near, 0), 1.0f, 0.03f);
  EXPECT_TRUE(Dark(at2000, 1));
  EXPECT_TRUE(Dark(at2000, 2));

  const std::vector<D3DCOLOR> at2750 = Seen(2750);
  EXPECT_NEAR(Fade(at2750, near, 0), 0.523f, 0.03f);
  EXPECT_TRUE(Dark(at2750, 1));

  const std::vector<D3DCOLOR> at800 = Seen(800);
  EXPECT_NEAR(Fade(at800, near, 0), 1.0f, 0.03f);
  EXPECT_NEAR(Fade(at800, near, 1), 1.0f, 0.03f);
  EXPECT_NEAR(Fade(at800, near, 2), 0.304f, 0.03f);

  const std::vector<D3DCOLOR> beyond = Seen(3100);
  for (int third = 0; third < 3; ++third) EXPECT_TRUE(Dark(beyond, third));
}

TEST_F(FlowerDraw, AClusterBehindTheCameraBeyond150IsNeitherDrawnNorSwayedNearerItIsBoth) {
  // Ahead at 300, behind at 300, behind at 100.
  CFlowerManager* manager = Load(Clusters({Vec3(0, 0, 300), Vec3(0, 0, -300), Vec3(0, 0, -100)}));
  scene->LookAt(Vec3(0, 0, 0), Vec3(0, 0, 1), 0);
  IDirect3DDevice8* device = scene->GetDevice();
  int32_t expected = 0;
  for (int i : {0, 2}) expected += int32_t(manager->GetFlowers()[i].mesh->GetDeviceTriangleCount());
  float largestTurn = 0;
  for (int frame = 0; frame < 400; ++frame) {
    device->BeginScene();
    ASSERT_EQ(manager->Draw(device, scene.get()), expected);
    device->EndScene();
    manager->Update(scene.get());
    largestTurn = std::max(largestTurn, TurnDegrees(manager->GetClusters()[0].current));
  }
  EXPECT_FALSE(IsIdentity(manager->GetClusters()[0].current));
  EXPECT_TRUE(IsIdentity(manager->GetClusters()[1].current));
  EXPECT_FALSE(IsIdentity(manager->GetClusters()[2].current));
  // A sway of a few degrees, never tipping the flowers over.
  EXPECT_GT(largestTurn, 0.5f);
  EXPECT_LT(largestTurn, 12.0f);
}

TEST_F(FlowerDraw, TurningTheSettingOffStopsTheDrawingWithin32Updates) {
  CFlowerManager* manager = Load(Clusters({Vec3(0, 0, 300)}));
  scene->LookAt(Vec3(0, 0, 0), Vec3(0, 0, 1), 0);
  scene->SetSetting("DrawFlowers", "off");
  for (int update = 0; update < 32; ++update) manager->Update(scene.get());
  EXPECT_EQ(manager->Draw(scene->GetDevice(), scene.get()), 0);
  scene->SetSetting("DrawFlowers", "");  // absent reads as on once the flowers exist
  for (int update = 0; update < 32; ++update) manager->Update(scene.get());
  EXPECT_GT(manager->Draw(scene->GetDevice(), scene.get()), 0);
}

TEST_F(FlowerDraw, ALevelWithoutTerrainOrWithoutItsMeshDrawsNothingWhereTheGrassWouldBe) {
  terrain.faces.clear();
  terrain.AddSquare(-100, -100, 100, 100, 0, 0);
  auto frameShowsGrass = [&] {
    scene->SetFOVAndClipPlanes(60, 1, 20000);
    scene->LookAt(Vec3(0, 150, -150), Vec3(0, 0, 0), 0);
    scene->RenderFrame();
    const std::vector<D3DCOLOR> pixels = ShownFrame();
    return std::count_if(pixels.begin(), pixels.end(), [](D3DCOLOR p) { return (p >> 8 & 0xFF) > 40; });
  };
  std::filesystem::remove("arena.gcf");
  Remake();
  EXPECT_GT(frameShowsGrass(), 200);

  terrain.hasMesh = false;
  EXPECT_TRUE(Remake()->GetClusters().empty());
  EXPECT_EQ(frameShowsGrass(), 0);
  level->SetTerrain(nullptr);
  EXPECT_TRUE(Remake()->GetFlowers().empty());
  EXPECT_EQ(frameShowsGrass(), 0);
}

}  // namespace
