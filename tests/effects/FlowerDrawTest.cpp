// The flowers on screen: the detail lists the distance lets through and their fading, the
// clusters behind the camera, the sway of those drawn, and a level without terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "FlowerFixture.h"
#include "core/DeviceMatrix.h"
#include "core/Matrix3.h"
#include "core/Matrix4.h"
#include "effects/CWeather.h"
#include "effects/tlSkyDome.h"

namespace {

constexpr float kPi = 3.14159265f;

constexpr int kSide = 96;      // pixels of the frame
constexpr float kView = 48.0f;  // units of the view across the flower

// One flower at the origin, in the given list of the cluster there.
CacheBytes oneFlowerInList(int list) {
  CacheBytes bytes;
  bytes.I32(1).I32(1).Position(0, 0, 0).I32(1).Position(0, 0, 0).I32(3);
  for (int i = 0; i < 3; ++i) i == list ? bytes.I32(1).I32(0) : bytes.I32(0);
  return bytes;
}

// One flower of list 0 in each of clusters at these places.
CacheBytes clusters(const std::vector<Vec3>& centres) {
  CacheBytes bytes;
  bytes.I32(1).I32(int32_t(centres.size()));
  for (const Vec3& c : centres) bytes.Position(c.x, c.y, c.z);
  bytes.I32(int32_t(centres.size()));
  for (size_t i = 0; i < centres.size(); ++i)
    bytes.Position(centres[i].x, centres[i].y, centres[i].z).I32(3).I32(1).I32(int32_t(i)).I32(0).I32(0);
  return bytes;
}

// The angle a rotation turns by, in degrees.
float turnDegrees(const Quaternion& q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return 2.0f * std::acos(std::min(1.0f, std::fabs(q.w) / length)) * 180.0f / kPi;
}

bool isIdentity(const Quaternion& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1; }

TEST(FlowerWorldMatrix, TurnsAboutTheVerticalScalesTheHeightAndSwaysWithTheCluster) {
  const Vec3 tip(0, 36.2523f, 16.9047f);
  FlowerRecord flower{Vec3(100, 5, -50), 0.5f, 1.0f, 0.0f};  // a quarter turn
  Matrix3 sway;
  D3DMATRIX world = FlowerWorldMatrix(flower, sway);
  Vec3 moved;
  Vec3TransformCoord(&moved, tip, FromD3DMatrix(world));
  EXPECT_NEAR((moved - Vec3(100 + 16.9047f, 5 + 18.12615f, -50)).Length(), 0.0f, 1e-3f);

  // Swayed by 90 degrees about z, the half-height blade lies along -x.
  flower.sine = 0.0f;
  flower.cosine = 1.0f;
  sway.RotationAxis(Vec3(0, 0, 1), kPi / 2);
  world = FlowerWorldMatrix(flower, sway);
  Vec3TransformCoord(&moved, Vec3(0, 40, 0), FromD3DMatrix(world));
  EXPECT_NEAR((moved - Vec3(100 - 20, 5, -50)).Length(), 0.0f, 1e-3f);
}

class FlowerDraw : public FlowerScene {
 protected:
  void SetUp() override {
    FlowerScene::SetUp();
    terrain.AddSquare(0, 0, 100, 100, 0, terrain.AddMaterial("grass"));
    scene->SetBGColor(true, 0xFF000000);
    // The grass takes the sun light's colour, which the sky's update sets once its device
    // objects exist; the sky itself stays out of the picture.
    scene->EnableSkyDome(true);
    scene->GetSkyDome()->SetRenderable(false);
    MakeDevice(kSide, kSide);
    scene->GetSkyDome()->Update(scene.get());
  }

  // The flowers' looks are drawn at loading: a fixed seed draws the same ones every run.
  CFlowerManager* Load(const CacheBytes& cache) {
    WriteFile("arena.gcf", cache.Bytes());
    crt::srand(3);
    CFlowerManager* manager = Remake();
    EXPECT_FALSE(manager->GetFlowers().empty());
    return manager;
  }

  // The frame seen from `distance` above the origin, the flower filling it. From above, its
  // parts seldom cover each other.
  std::vector<D3DCOLOR> Seen(float distance) {
    const Vec3 eye = Vec3(0, 1, -0.1f).Normalized() * distance;
    scene->SetFOVAndClipPlanes(2 * std::atan(kView / 2 / distance) * 180 / kPi, 1, 20000);
    scene->LookAt(eye, Vec3(0, 0, 8), 0);
    scene->RenderFrame();
    return ShownFrame();
  }
};

int brightness(D3DCOLOR p) { return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF); }

// How bright a frame is against an opaque one of the same flower from a little nearer: the median
// of the ratios of the pixels lit in both, so that the few where the flower's parts overlap, and
// blend twice, and those along its edges do not count; -1 for a frame with nothing drawn.
float Fade(const std::vector<D3DCOLOR>& frame, const std::vector<D3DCOLOR>& opaque) {
  std::vector<float> ratios;
  for (size_t i = 0; i < frame.size(); ++i)
    if (brightness(frame[i]) > 0 && brightness(opaque[i]) > 30)
      ratios.push_back(brightness(frame[i]) / float(brightness(opaque[i])));
  if (ratios.size() < 20) return -1;
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  return ratios[ratios.size() / 2];
}

bool dark(const std::vector<D3DCOLOR>& frame) {
  return std::none_of(frame.begin(), frame.end(), [](D3DCOLOR p) { return (p & 0xFFFFFF) != 0; });
}

TEST_F(FlowerDraw, EachDetailListIsDrawnOpaqueUpToItsFadeStartFadedToItsFarLimitAndNotBeyond) {
  const struct {
    int list;
    float distance, opaqueFrom, fade;  // fade 0: nothing drawn
  } cases[] = {
      {0, 2000, 1600, 1.0f}, {0, 2750, 2000, 0.523f}, {0, 800, 640, 1.0f},   {0, 3100, 0, 0.0f},
      {1, 800, 640, 1.0f},   {1, 1400, 800, 0.201f},  {1, 2000, 0, 0.0f},
      {2, 800, 450, 0.304f}, {2, 400, 320, 1.0f},     {2, 1000, 0, 0.0f},
  };
  for (const auto& c : cases) {
    Load(oneFlowerInList(c.list));
    const std::vector<D3DCOLOR> frame = Seen(c.distance);
    if (c.fade == 0.0f) {
      EXPECT_TRUE(dark(frame)) << c.list << " at " << c.distance;
      continue;
    }
    EXPECT_NEAR(Fade(frame, Seen(c.opaqueFrom)), c.fade, 0.03f) << c.list << " at " << c.distance;
  }
}

// The median, over the pixels lit in both frames, of the green one frame has against the other.
float greenRatio(const std::vector<D3DCOLOR>& frame, const std::vector<D3DCOLOR>& reference) {
  std::vector<float> ratios;
  for (size_t i = 0; i < frame.size(); ++i)
    if ((frame[i] >> 8 & 0xFF) > 0 && (reference[i] >> 8 & 0xFF) > 60)
      ratios.push_back(float(frame[i] >> 8 & 0xFF) / float(reference[i] >> 8 & 0xFF));
  if (ratios.size() < 20) return -1;
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  return ratios[ratios.size() / 2];
}

TEST_F(FlowerDraw, TheGrassIsLitByTheSunLightSoAStormDarkensIt) {
  scene->EnableWeather(true);
  Load(oneFlowerInList(0));
  tlSkyDome* sky = scene->GetSkyDome();
  CWeather* weather = scene->GetWeather();
  ASSERT_NE(weather, nullptr);
  // The lifted green the grass is drawn with, out of 255.
  auto lifted = [&] {
    return std::floor(std::clamp((sky->GetSunLight().Diffuse.g + 0.15f) * 1.15f, 0.0f, 1.0f) * 255);
  };
  const float fineGreen = lifted();
  const std::vector<D3DCOLOR> fine = Seen(600);
  ASSERT_TRUE(weather->SetWeather(CWeather::kStorm, 0));
  weather->Update(scene.get());
  sky->Update(scene.get());
  ASSERT_LT(weather->GetLight(), 0.5f);
  EXPECT_NEAR(greenRatio(Seen(600), fine), lifted() / fineGreen, 0.03f);
}

TEST_F(FlowerDraw, AClusterBehindTheCameraBeyond150IsNeitherDrawnNorSwayedNearerItIsBoth) {
  // Ahead at 300, behind at 300, behind at 100.
  CFlowerManager* manager = Load(clusters({Vec3(0, 0, 300), Vec3(0, 0, -300), Vec3(0, 0, -100)}));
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
    largestTurn = std::max(largestTurn, turnDegrees(manager->GetClusters()[0].current));
  }
  EXPECT_FALSE(isIdentity(manager->GetClusters()[0].current));
  EXPECT_TRUE(isIdentity(manager->GetClusters()[1].current));
  EXPECT_FALSE(isIdentity(manager->GetClusters()[2].current));
  // A sway of a few degrees, never tipping the flowers over.
  EXPECT_GT(largestTurn, 0.5f);
  EXPECT_LT(largestTurn, 12.0f);
}

TEST_F(FlowerDraw, TurningTheSettingOffStopsTheDrawingWithin32Updates) {
  CFlowerManager* manager = Load(clusters({Vec3(0, 0, 300)}));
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
