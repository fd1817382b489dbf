// The weather: light fades between the kinds, cloud layers cross-fading on their dome, and rain
// curtains that fall around the camera to the ground and splash there.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "EffectsFixture.h"
#include "SkyTestUtil.h"
#include "effects/CWeather.h"

namespace {

class WeatherTest : public SkyTest {
 protected:
  void MakeWeather(UINT size = 64) {
    MakeScene();
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    ASSERT_TRUE(scene->SwitchLevel("arena"));
    MakeDevice(size, size);
    device = scene->GetDevice();
    weather = scene->GetWeather();
    scene->SetFOVAndClipPlanes(90, 1, 20000);
  }
  void Create() { ASSERT_TRUE(weather->CreateDeviceObjects(device, scene.get())); }
  // Updates until the light has taken `frames` more steps of 0.05 s.
  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) weather->Update(scene.get());
  }
  std::vector<D3DCOLOR> RenderWeather(D3DCOLOR clear = 0) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    device->BeginScene();
    scene->ApplyTransforms(device);
    weather->Render(device, scene.get());
    scene->DrawSortedTriangles(device);
    scene->ClearSortedTriangles();
    device->EndScene();
    return BackBuffer();
  }

  CWeather* weather = nullptr;
};

// The frame time is 0.05 s; each update shows the progress of the one before.
TEST_F(WeatherTest, LightFadesBetweenTheKindsOverTheirSecondsAndRefusesChangesMeanwhile) {
  MakeWeather();
  Create();
  ASSERT_TRUE(weather->SetWeather(CWeather::kStorm, 10));
  const struct {
    int frames;  // in all
    float light;
  } kStorm[] = {{1, 1.0f}, {2, 1.0f}, {52, 1.0f - 0.55f * 0.25f}, {102, 1.0f - 0.55f * 0.5f}, {202, 0.45f}, {260, 0.45f}};
  int done = 0;
  for (const auto& step : kStorm) {
    Frames(step.frames - done);
    done = step.frames;
    EXPECT_NEAR(weather->GetLight(), step.light, 1e-4f) << step.frames;
    if (step.frames < 202) {
      EXPECT_FALSE(weather->SetWeather(CWeather::kCloudy, 5)) << step.frames;
    }
  }
  // After the storm, to cloudy over 5 s.
  ASSERT_TRUE(weather->SetWeather(CWeather::kCloudy, 5));
  Frames(52);
  EXPECT_NEAR(weather->GetLight(), 0.45f + 0.5f * 0.5f, 1e-4f);
  Frames(60);
  EXPECT_FLOAT_EQ(weather->GetLight(), 0.95f);
  // The current kind is taken as it is; a change of no seconds is there on the next update.
  EXPECT_TRUE(weather->SetWeather(CWeather::kCloudy, 0));
  EXPECT_EQ(weather->GetFade(), 1.0f);
  EXPECT_TRUE(weather->SetWeather(CWeather::kOvercast, 0));
  Frames(1);
  EXPECT_FLOAT_EQ(weather->GetLight(), 0.8f);
  // Seconds below 0 or no number end the fade at once rather than never.
  for (float seconds : {-3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    int32_t other = weather->GetKind() == CWeather::kFine ? CWeather::kStorm : CWeather::kFine;
    ASSERT_TRUE(weather->SetWeather(other, seconds));
    Frames(2);
    EXPECT_EQ(weather->GetFade(), 1.0f) << seconds;
  }
}

TEST_F(WeatherTest, WithoutDeviceObjectsTheWeatherNeitherFadesNorRains) {
  MakeWeather();
  ASSERT_TRUE(weather->SetWeather(CWeather::kStorm, 1));
  weather->SetRainLevel(60);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(weather->Update(scene.get()));
  EXPECT_EQ(weather->GetLight(), 1.0f);
  EXPECT_EQ(weather->Render(device, scene.get()), -1);
  // Disabled, the scene neither creates nor updates it; the cars still find the roads wet.
  for (int i = 0; i < 20; ++i) scene->Update(scene.get());
  EXPECT_FALSE(weather->IsCreated());
  EXPECT_TRUE(weather->GetCurtains().empty());
  EXPECT_EQ(weather->GetRainLevel(), 60);
  // Once created, the fade that waited begins.
  Create();
  Frames(12);
  EXPECT_LT(weather->GetLight(), 1.0f);
}

TEST_F(WeatherTest, ACurtainTakesItsPlaceAndLooksFromTheGeneratorsNextBytes) {
  MakeWeather();
  Create();
  scene->LookAt(Vec3(100, 50, -200), Vec3(100, 50, 0), 0);
  for (unsigned seed : {1u, 77u, 4242u}) {
    crt::srand(seed);
    PredictedRand predicted(seed);
    auto byte = [&] { return predicted.Next() & 0xFF; };
    weather->SetRainLevel(int32_t(weather->GetCurtains().size()) + 1);
    Frames(1);
    const CRainEmitter& curtain = *weather->GetCurtains().back();
    float z = float(byte()) / 256.0f - 0.5f, x = float(byte()) / 256.0f - 0.5f;
    float distance = float(byte()) / 256.0f * 1500.0f;
    float life = 3.0f + float(byte()) * 3.0f / 256.0f;
    float scroll = 1.0f + float(byte()) / 256.0f;
    float width = 400.0f + float(byte()) * 300.0f / 256.0f;
    Vec3 heading = Vec3(x, 0, z).Normalized();
    EXPECT_NEAR(curtain.GetLife(), life - 0.05f, 1e-5f) << seed;  // the update that made it aged it once
    EXPECT_FLOAT_EQ(curtain.GetScrollSpeed(), scroll) << seed;
    EXPECT_FLOAT_EQ(curtain.GetWidth(), width) << seed;
    // No ground: the foot stops 2500 below the camera, under the curtain's top.
    EXPECT_NEAR(curtain.GetGround().x, 100.0f + heading.x * distance, 1e-2f) << seed;
    EXPECT_NEAR(curtain.GetGround().z, -200.0f + heading.z * distance, 1e-2f) << seed;
    EXPECT_FLOAT_EQ(curtain.GetGround().y, 50.0f - 2500.0f) << seed;
  }
}

// Splashes sit on the ground: 1500 below the camera without any, on the ground found otherwise
// (the curtain itself reaches 1000 below it).
TEST_F(WeatherTest, CurtainsFallToTheGroundAndSplashOnIt) {
  const struct {
    bool ground;
    float footY, splashY;
  } kCases[] = {{false, -2500.0f, -1500.0f}, {true, -1300.0f, -300.0f}};
  for (const auto& c : kCases) {
    MakeWeather();
    GroundPlane plane(-300.0f);
    if (c.ground) scene->GetLevel()->AddStaticObject(&plane);
    Create();
    scene->LookAt(Vec3(0, 0, 0), Vec3(0, 0, 1), 0);
    weather->SetRainLevel(1);
    Frames(1);
    ASSERT_EQ(weather->GetCurtains().size(), 1u);
    const CRainEmitter& curtain = *weather->GetCurtains()[0];
    Vec3 drop;
    EXPECT_FALSE(curtain.SpawnDrop(&drop)) << "still falling";
    Frames(25);  // 5000 units a second fall the 5000 to the probe's end in one
    EXPECT_FLOAT_EQ(curtain.GetCorner(CRainEmitter::kBottomLeft).position.y, c.footY);
    ASSERT_TRUE(curtain.SpawnDrop(&drop));
    EXPECT_FLOAT_EQ(drop.y, c.splashY);
    EXPECT_GT(curtain.GetCorner(CRainEmitter::kTopLeft).position.y, 2000.0f) << "the top waits for the last second";
    scene.reset();
  }
}

TEST_F(WeatherTest, StoppingTheRainLetsTheFallingCurtainsFinish) {
  MakeWeather();
  Create();
  weather->SetRainLevel(3);
  Frames(3);
  ASSERT_EQ(weather->GetCurtains().size(), 3u);
  weather->SetRainLevel(0);
  Frames(1);
  EXPECT_EQ(weather->GetCurtains().size(), 3u);
  Frames(6 * 20 + 20);  // at most six seconds of life, and the top's last fall
  EXPECT_TRUE(weather->GetCurtains().empty());
}

// Jumps either way, by amounts that leave the curtain at every side of the square it is kept in.
TEST_F(WeatherTest, ACurtainStaysWithinReachOfACameraThatJumpsFarAway) {
  MakeWeather();
  Create();
  crt::srand(3);
  weather->SetRainLevel(1);
  Frames(1);
  for (const Vec3& jump : {Vec3(4e6f, 0, -3e6f), Vec3(-4e6f, 0, 3e6f), Vec3(3900, 0, -4100), Vec3(-4900, 0, 5100),
                           Vec3(1e9f, 0, -1e9f)}) {
    const Vec3 far = scene->GetCameraPosition() + jump;
    scene->LookAt(far, far + Vec3(0, 0, 1000), 0);  // a target that a float can tell from 1e9
    Frames(1);
    const Vec3& corner = weather->GetCurtains()[0]->GetCorner(CRainEmitter::kTopLeft).position;
    // Within reach of the camera, then turned to face it by at most the curtain's width.
    const float reach = CRainEmitter::kReach + 700.0f + std::fabs(far.x) * 1e-6f;
    EXPECT_LE(std::fabs(corner.x - far.x), reach) << jump.x;
    EXPECT_LE(std::fabs(corner.z - far.z), reach) << jump.z;
  }
}

// Layers over black: the fade's share of the current kind's layer, the rest of the previous.
TEST_F(WeatherTest, CloudLayersCrossFadeWithTheLight) {
  MakeWeather();
  RegisterSolidTexture("sky1", 0xFFFF0000);
  RegisterSolidTexture("sky2", 0xFF0000FF);
  Create();
  scene->LookAt(Vec3(0, 0, 0), Vec3(0, 1, 0.01f), 0);
  ASSERT_TRUE(weather->SetWeather(CWeather::kCloudy, 10));
  Frames(101);  // half way
  ASSERT_FLOAT_EQ(weather->GetFade(), 0.5f);
  EXPECT_TRUE(ColourNear(Centre(RenderWeather()) & 0xFFFFFF, 0x800000, 2));  // fine has no layer
  Frames(150);
  ASSERT_TRUE(weather->SetWeather(CWeather::kOvercast, 10));
  Frames(101);
  // Red at half strength, then blue at half over it.
  EXPECT_TRUE(ColourNear(Centre(RenderWeather()) & 0xFFFFFF, 0x40007F, 3));
  Frames(150);
  ASSERT_TRUE(weather->SetWeather(CWeather::kFine, 0));
  Frames(1);
  EXPECT_EQ(Centre(RenderWeather()) & 0xFFFFFF, 0u);
}

// The texture repeats twice round the dome: where a ring closes from u 15/16 back to 0, and
// half way round from 1 to 1/16, the layer shows only its neighbouring texels.
TEST_F(WeatherTest, TheCloudDomesSeamsShowNoSmear) {
  MakeWeather();
  D3DCOLOR stripes[16];
  for (int i = 0; i < 16; ++i) stripes[i] = i % 4 == 1 || i % 4 == 2 ? 0xFF0000FF : 0xFFFF0000;  // blue mid columns
  scene->RegisterTexture(new CTexture("sky1", 4, 4, 16, stripes, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 1));
  Create();
  ASSERT_TRUE(weather->SetWeather(CWeather::kCloudy, 0));
  Frames(1);
  scene->SetFOVAndClipPlanes(6, 1, 20000);
  const float kPi = 3.14159265f;
  for (float phiDegrees : {354.375f, 185.625f}) {  // the middle of each seam segment
    float phi = phiDegrees * kPi / 180.0f, theta = 45.0f * kPi / 180.0f;
    // The band is flattened to 0.7 and its world to 0.5 of its height.
    Vec3 towards(std::sin(phi) * std::sin(theta), 0.35f * std::cos(theta), -std::cos(phi) * std::sin(theta));
    scene->LookAt(Vec3(0, 0, 0), towards, 0);
    std::vector<D3DCOLOR> pixels = RenderWeather();
    long blue = std::count_if(pixels.begin(), pixels.end(), [](D3DCOLOR p) { return (p & 0xFF) > 40; });
    long red = std::count_if(pixels.begin(), pixels.end(), [](D3DCOLOR p) { return ((p >> 16) & 0xFF) > 100; });
    EXPECT_EQ(blue, 0) << phiDegrees;
    EXPECT_GT(red, 64 * 64 / 2) << phiDegrees;
  }
}

TEST_F(WeatherTest, RainCoversThePixelsOfItsCurtainsUntilTheyEnd) {
  MakeWeather();
  RegisterSolidTexture("rain", 0xFFFFFFFF);
  RegisterSolidTexture("rainspark", 0xFFFFFFFF);
  Create();
  crt::srand(5);
  weather->SetRainLevel(1);
  Frames(1);
  const CRainEmitter& curtain = *weather->GetCurtains()[0];
  Vec3 foot = curtain.GetGround();
  ASSERT_GT(std::hypot(foot.x, foot.z), 200.0f);
  scene->LookAt(Vec3(0, 0, 0), Vec3(foot.x, 0, foot.z), 0);
  Frames(20);  // down to the ground
  auto lit = [](const std::vector<D3DCOLOR>& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [](D3DCOLOR p) { return (p & 0xFFFFFF) == 0xFFFFFF; });
  };
  EXPECT_GT(lit(RenderWeather()), 64 * 4);
  weather->SetRainLevel(0);
  Frames(7 * 20);
  ASSERT_TRUE(weather->GetCurtains().empty());
  EXPECT_EQ(lit(RenderWeather()), 0);
}

}  // namespace
