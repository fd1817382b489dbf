// The sun light: the model's sun colour at the sky's sun, scaled by the weather, always falling,
// brightened and pulled by planets above the horizon; set as device light 0 through the level's
// light filter in the passes that take the sun.
#include <gtest/gtest.h>

#include <cmath>

#include "SkyTestUtil.h"
#include "core/CConsole.h"
#include "effects/CWeather.h"

namespace {

using SkyDomeLight = SkyTest;

// Reads back what the device holds, not what the sky reports, so it shows whether ApplySunLight
// really set light 0.
D3DCOLORVALUE deviceSun(IDirect3DDevice8* device) {
  D3DLIGHT8 light{};
  device->GetLight(0, &light);
  return light.Diffuse;
}

void expectColour(const D3DCOLORVALUE& actual, float r, float g, float b, float a, const char* what) {
  EXPECT_NEAR(actual.r, r, 1e-4f) << what;
  EXPECT_NEAR(actual.g, g, 1e-4f) << what;
  EXPECT_NEAR(actual.b, b, 1e-4f) << what;
  EXPECT_NEAR(actual.a, a, 1e-4f) << what;
}

// The light's direction from the sun alone: away from it, downwards.
Vec3 fallingFrom(float hours) {
  float azimuth, zenith;
  ReferenceSun(hours, &azimuth, &zenith);
  Vec3 light = -SphericalToDirection(azimuth, zenith);
  // Forcing y to be negative keeps the light falling even for a sun below the horizon, whose
  // negated direction would point upwards.
  light.y = -std::fabs(light.y);
  return light;
}

// The hour counts twice: it sets up the model and it gives the zenith angle at which the sun's
// colour is taken.
SkyColor sunColour(float hours) {
  float azimuth, zenith;
  ReferenceSun(hours, &azimuth, &zenith);
  return ReferenceModel(hours).GetSunColorAt(zenith);
}

TEST_F(SkyDomeLight, TheSunLightIsTheWeathersLightTimesTheSunsColour) {
  MakeSky(15.0f, 0.0f);
  ASSERT_TRUE(WaitForPasses(1));
  CWeather* weather = scene->GetWeather();
  ASSERT_TRUE(weather->CreateDeviceObjects(device, scene.get()));
  const SkyColor c = sunColour(15.0f);
  // With a dark sun every product below would be near zero and the weather factors could not be
  // told apart.
  ASSERT_GT(c.g, 0.5f);
  const struct {
    int32_t kind;
    float w;
  } kCases[] = {{CWeather::kFine, 1.0f}, {CWeather::kStorm, 0.45f}, {CWeather::kOvercast, 0.8f}};
  for (const auto& k : kCases) {
    ASSERT_TRUE(weather->SetWeather(k.kind, 0));
    // The weather updates before the sky, because the sky's update scales the sun by the weather's
    // current light.
    weather->Update(scene.get());
    ASSERT_TRUE(sky->Update(scene.get()));
    const D3DLIGHT8& sun = sky->GetSunLight();
    expectColour(sun.Diffuse, k.w * c.r, k.w * c.g, k.w * c.b, k.w * c.a, "diffuse");
    expectColour(sun.Specular, k.w * c.r, k.w * c.g, k.w * c.b, k.w * c.a, "specular");
    // Ambient is grey and comes from the sun's alpha, not its colour: in a storm each channel is
    // 0.75 * 0.45 = 0.3375 times c.a.
    float ambient = 0.75f * k.w * c.a;
    expectColour(sun.Ambient, ambient, ambient, ambient, ambient, "ambient");
    Vec3 expected = fallingFrom(15.0f).Normalized();
    EXPECT_NEAR(sun.Direction.x, expected.x, 1e-4f);
    EXPECT_NEAR(sun.Direction.y, expected.y, 1e-4f);
    EXPECT_NEAR(sun.Direction.z, expected.z, 1e-4f);
    EXPECT_EQ(sky->GetPlanetLight().Direction.y, sun.Direction.y);
  }
}

// Orbits about the x axis start at (0, 0, 1): 250 degrees stands high in the sky, 110 below the
// ground.
TEST_F(SkyDomeLight, APlanetAboveTheHorizonBrightensAndPullsTheLightOneBelowAddsNothing) {
  MakeSky(17.0f, 0.0f);
  ASSERT_TRUE(WaitForPasses(1));
  const SkyColor sun = sunColour(17.0f);
  const Vec3 alone = fallingFrom(17.0f);
  // At 250 degrees the planet's direction has y = -sin(250) = 0.94, so u.y is -0.94 and the branch
  // below applies. At 110 degrees u.y is +0.94 and the sun's light must come out unchanged.
  for (float orbit : {250.0f, 110.0f}) {
    sky->ClearPlanets();
    sky->AddPlanet(scene.get(), "moon", 1, 0, orbit, 0, Vec3(1, 0, 0));
    ASSERT_TRUE(sky->Update(scene.get()));
    float angle = orbit * 3.14159265f / 180.0f;
    Vec3 towards(0, -std::sin(angle), std::cos(angle));  // (0, 0, 1) turned about x
    Vec3 u = -towards;
    // alone.y runs from -1 (sun overhead) to 0 (sun at the horizon), so k runs from 0 to 1: the
    // lower the sun, the more a planet counts.
    float k = alone.y + 1.0f;
    float r = sun.r, g = sun.g, b = sun.b;
    Vec3 light = alone;
    if (u.y < 0) {
      // u.y is negative here, so subtracting brightens. At 250 degrees red and green gain 0.188 k
      // and blue 0.329 k, each capped at 1; alpha keeps the sun's value.
      r = std::min(r - k * u.y * 0.2f, 1.0f);
      g = std::min(g - k * u.y * 0.2f, 1.0f);
      b = std::min(b - k * u.y * 0.35f, 1.0f);
      // The pull goes with k squared and is added before normalizing, so it turns the light
      // without changing its length.
      light += u * (k * k);
    }
    light.Normalize();
    const D3DLIGHT8& result = sky->GetSunLight();
    expectColour(result.Diffuse, r, g, b, sun.a, orbit > 180 ? "above" : "below");
    EXPECT_NEAR(result.Direction.x, light.x, 1e-4f);
    EXPECT_NEAR(result.Direction.y, light.y, 1e-4f);
    EXPECT_NEAR(result.Direction.z, light.z, 1e-4f);
  }
}

TEST_F(SkyDomeLight, TheLevelScriptTintsTheSunAndThePassesMayRefuseIt) {
  // Built step by step instead of with MakeSky, so that ApplySunLight can be called before there
  // is a level and before the sky has device objects.
  MakeScene();
  MakeDevice(64, 64);
  device = scene->GetDevice();
  sky = scene->GetSkyDome();
  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, false), 0);  // no level
  ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
  ASSERT_TRUE(scene->SwitchLevel("arena"));
  // Black until the sky's device objects exist and an update lights it.
  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, false), 1);
  expectColour(deviceSun(device), 0, 0, 0, 0, "before any update");
  ASSERT_TRUE(sky->CreateDeviceObjects(device, scene.get()));
  ASSERT_TRUE(sky->Update(scene.get()));
  const D3DCOLORVALUE sun = sky->GetSunLight().Diffuse;
  ASSERT_GT(sun.g, 0.0f);

  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, false), 1);
  expectColour(deviceSun(device), sun.r, sun.g, sun.b, sun.a, "untinted without a filter");
  // The function's name carries the level's name. It returns the under-water flag in red's place,
  // so red reads 1 or 0 and shows which flag reached the script; alpha is not passed to it and
  // must stay the sun's.
  scene->GetConsole()->Execute("function _arena_FilterLight(under, r, g, b) return under, g * 0.5, b * 0.25 end", true,
                               scene.get());
  for (bool underWater : {false, true}) {
    EXPECT_EQ(sky->ApplySunLight(scene.get(), device, underWater), 1);
    expectColour(deviceSun(device), underWater ? 1.0f : 0.0f, sun.g * 0.5f, sun.b * 0.25f, sun.a, "filtered");
  }

  // The refraction pass takes the sun only for what is under water, the mirrored pass only for
  // what is above it; a refused call returns 0. Each flag is cleared before the next is set, so
  // the two rules are checked apart.
  scene->SetRefractionPass(true);
  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, false), 0);
  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, true), 1);
  scene->SetRefractionPass(false);
  scene->SetMirroredPass(true);
  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, true), 0);
  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, false), 1);
  scene->SetMirroredPass(false);
}

}  // namespace
