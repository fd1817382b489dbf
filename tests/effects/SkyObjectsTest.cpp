// What the sky draws besides its dome: the sun where the clock puts it, tinted by its colour and
// streaked in the water's reflection; the stars where the sky is dark; the planets on their
// orbits, lit from the sun's side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SkyTestUtil.h"
#include "effects/CStarDome.h"
#include "effects/SkyPlanet.h"

namespace {

using SkyObjects = SkyTest;

constexpr float kPi = 3.14159265f;

int brightness(D3DCOLOR c) { return int((c >> 16) & 255) + int((c >> 8) & 255) + int(c & 255); }

TEST_F(SkyObjects, TheSunFollowsTheClockOverADayAndStandsHighestNearThree) {
  MakeSky(0.0f, 0.0f);
  ASSERT_TRUE(WaitForPasses(1));
  int highestHour = -1;
  float highest = -2;
  for (int hour = 0; hour < 24; ++hour) {
    sky->SetTime(float(hour));
    ASSERT_TRUE(WaitForPasses(uint32_t(hour) + 2));
    float azimuth, zenith;
    ReferenceSun(float(hour), &azimuth, &zenith);
    Vec3 expected = SphericalToDirection(azimuth, zenith), sun = sky->GetSunDirection();
    EXPECT_NEAR(sun.x, expected.x, 1e-4f) << hour;
    EXPECT_NEAR(sun.y, expected.y, 1e-4f) << hour;
    EXPECT_NEAR(sun.z, expected.z, 1e-4f) << hour;
    EXPECT_GE(sun.y, 0.1f);
    if (sun.y > highest) highest = sun.y, highestHour = hour;
  }
  EXPECT_EQ(highestHour, 15);
}

TEST_F(SkyObjects, TheSunIsAddedTintedAtTheViewsCentreAndStreaksInTheSkysReflection) {
  MakeSky(19.0f, 0.0f);  // low enough for its streak to run down the screen
  ASSERT_TRUE(WaitForPasses(1));
  Look(sky->GetSunDirection());
  sky->SetSunSize(0.0f);
  std::vector<D3DCOLOR> without = RenderSky();
  sky->SetSunSize(100.0f);
  std::vector<D3DCOLOR> with = RenderSky();
  // Untextured (no "Sun" here): the quad's colour, twice the sun's, times its alpha, added.
  D3DCOLORVALUE c = sky->GetSunColor();
  auto doubled = [](float v) { return std::clamp(2.0f * v, 0.0f, 1.0f); };
  const D3DCOLOR base = Centre(without);
  auto added = [&](int shift, float channel) {
    int value = int((base >> shift) & 255) + int(doubled(channel) * doubled(c.a) * 255.0f);
    return D3DCOLOR(std::min(value, 255)) << shift;
  };
  D3DCOLOR expected = (Centre(with) & 0xFF000000u) | added(16, c.r) | added(8, c.g) | added(0, c.b);
  EXPECT_TRUE(ColourNear(Centre(with), expected, 3));
  // 100 units at 500 show 6.4 pixels either side of the centre here, more along a diagonal.
  auto litRows = [](const std::vector<D3DCOLOR>& after, const std::vector<D3DCOLOR>* before) {
    int rows = 0;
    for (int y = 0; y < 64; ++y) {
      int b = before ? brightness((*before)[size_t(y) * 64 + 32]) : 0;
      if (brightness(after[size_t(y) * 64 + 32]) - b > 30) ++rows;
    }
    return rows;
  };
  int normal = litRows(with, &without);
  EXPECT_GE(normal, 10);
  EXPECT_LE(normal, 20);
  // The reflection pass draws no dome, and the sun ten times, each a half size further down.
  scene->SetMirroredPass(true);
  scene->SetReflectionPass(true);
  std::vector<D3DCOLOR> streak = RenderSky();
  scene->SetReflectionPass(false);
  scene->SetMirroredPass(false);
  EXPECT_GE(litRows(streak, nullptr), 40);
  EXPECT_EQ(brightness(streak[0]), 0) << "no dome";
}

TEST_F(SkyObjects, StarsLieOnTheUpperHalfOfTheirSphereAndTheFirstHasAPlace) {
  for (int i = 0; i < CStarDome::kStarCount; ++i) {
    Vec3 p = CStarDome::StarPosition(i);
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    EXPECT_GE(p.y, 0.0f) << i;
    EXPECT_NEAR(p.Length(), CStarDome::kRadius, 0.01f) << i;
  }
}

// The stars add themselves only where the target's alpha, the sky's brightness, is 0.
TEST_F(SkyObjects, StarsShowOverAlphaZeroAndHideOverAlphaOne) {
  MakeSky(0.0f, 0.0f);
  CStarDome stars;
  ASSERT_TRUE(stars.CreateDeviceObjects(device, scene.get()));
  Look(Vec3(0, 1, 0));
  scene->ApplyTransforms(device);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  for (D3DCOLOR clear : {0x00000000u, 0xFF000000u}) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
    device->BeginScene();
    stars.Render(device, scene.get());
    device->EndScene();
    std::vector<D3DCOLOR> pixels = BackBuffer();
    long lit = std::count_if(pixels.begin(), pixels.end(), [](D3DCOLOR p) { return brightness(p) > 0; });
    if (clear == 0) {
      EXPECT_GT(lit, 20);
    } else {
      EXPECT_EQ(lit, 0);
    }
  }
}

// Points brighter than every neighbour by a margin: stars against the sky (a bright sky lets a
// tenth of a star through at most).
long countPoints(const std::vector<D3DCOLOR>& pixels) {
  long points = 0;
  for (int y = 1; y < 63; ++y)
    for (int x = 1; x < 63; ++x) {
      int centre = brightness(pixels[size_t(y) * 64 + x]), brightest = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx || dy) brightest = std::max(brightest, brightness(pixels[size_t(y + dy) * 64 + x + dx]));
      if (centre > brightest + 150) ++points;
    }
  return points;
}

TEST_F(SkyObjects, TheNightSkyShowsItsStarsAndTheDaySkyHidesThem) {
  long points[2];
  for (int noon : {0, 1}) {
    MakeSky(noon ? 12.0f : 0.0f, 0.0f);
    ASSERT_TRUE(WaitForPasses(1));
    Look(Vec3(0, 1, 0));
    points[noon] = countPoints(RenderSky());
    scene.reset();
  }
  EXPECT_GT(points[0], 20);
  EXPECT_LT(points[1] * 10, points[0]);
}

// The axis' perpendicular (its cross product with the axis of its smallest component) turned
// about the axis by the right-hand rule.
Vec3 rodrigues(const Vec3& axisIn, float degrees) {
  Vec3 k = axisIn.Normalized();
  float ax = std::fabs(k.x), ay = std::fabs(k.y), az = std::fabs(k.z);
  Vec3 smallest = ax <= ay && ax <= az ? Vec3(1, 0, 0) : ay <= az ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
  Vec3 v;
  Vec3Cross(&v, k, smallest);
  v.Normalize();
  float a = std::fmod(degrees, 360.0f) * kPi / 180.0f;
  Vec3 kv;
  Vec3Cross(&kv, k, v);
  return v * std::cos(a) + kv * std::sin(a) + k * (Vec3Dot(k, v) * (1 - std::cos(a)));
}

TEST_F(SkyObjects, PlanetsOrbitAsAnIndependentRotationSays) {
  MakeScene();
  sky = scene->GetSkyDome();
  const struct {
    Vec3 axis;
    float orbit;
  } kCases[] = {{Vec3(0, 1, 0), 0}, {Vec3(1, 0, 0), 450}, {Vec3(0.3f, 0.9f, -0.2f), 37}, {Vec3(-1, 2, 5), 300},
                {Vec3(0, 0, 4), -90}};
  for (const auto& c : kCases) {
    sky->ClearPlanets();
    sky->AddPlanet(scene.get(), "moon", 1, 0, c.orbit, 0, c.axis);
    Vec3 d = sky->GetPlanets()[0].GetDirection(), expected = rodrigues(c.axis, c.orbit < 0 ? c.orbit + 360 : c.orbit);
    EXPECT_NEAR(d.x, expected.x, 1e-5f) << c.orbit;
    EXPECT_NEAR(d.y, expected.y, 1e-5f) << c.orbit;
    EXPECT_NEAR(d.z, expected.z, 1e-5f) << c.orbit;
  }
  EXPECT_NEAR(sky->GetPlanets()[0].orbitAngle, 270.0f * kPi / 180.0f, 1e-5f);
}

// The terminator texture sees the planet along the line of sight: its centre at the texture's
// centre and its rim 0.5 x 20 / 970 away, even straight overhead where the look-at's up fails.
TEST_F(SkyObjects, TheTerminatorMapsAPlanetOntoTheTexturesCentreEvenAtTheZenith) {
  for (float orbit : {250.0f, 270.0f}) {
    SkyPlanet planet;
    planet.size = 3.0f;
    planet.axis = Vec3(1, 0, 0);
    planet.orbitAngle = orbit * kPi / 180.0f;
    const Vec3 camera(10, 20, 30);
    Matrix4 view, cameraMatrix;  // the camera at `camera`, unturned
    view.Translation(-camera);
    cameraMatrix.Translation(camera);
    Matrix4 toTexture = planet.GetTerminatorTransform(cameraMatrix, camera);
    Vec3 centre = planet.GetCentre(camera), side = planet.GetDirection().Perpendicular() * (20.0f * planet.size);
    Vec3 middle = centre.TransformCoord(view).TransformCoord(toTexture);
    Vec3 rim = (centre + side).TransformCoord(view).TransformCoord(toTexture);
    ASSERT_TRUE(std::isfinite(middle.x) && std::isfinite(middle.y) && std::isfinite(rim.x)) << orbit;
    EXPECT_NEAR(middle.x, 0.5f, 1e-3f);
    EXPECT_NEAR(middle.y, 0.5f, 1e-3f);
    EXPECT_NEAR(std::hypot(rim.x - 0.5f, rim.y - 0.5f), 0.5f * 20.0f / 970.0f, 1e-4f) << orbit;
  }
}

// With the sun overhead the planet light falls straight down. A planet adds its light to the
// day's dome, as a moon by day does: its lit upper half shows brighter than the sky about it, its
// night side shows the sky behind it.
TEST_F(SkyObjects, APlanetAddsItsLitSideToTheDomeAndShowsTheSkyThroughItsNightSide) {
  MakeSky(15.0f, 0.0f);
  ASSERT_TRUE(WaitForPasses(1));
  RegisterSolidTexture("Planets\\white", 0xFFFFFFFF);
  sky->AddPlanet(scene.get(), "white", 120, 0, 200, 0, Vec3(1, 0, 0));  // 20 degrees above the horizon
  ASSERT_TRUE(sky->Update(scene.get()));
  scene->SetFOVAndClipPlanes(30, 1, 20000);
  Look(sky->GetPlanets()[0].GetDirection());
  std::vector<D3DCOLOR> pixels = RenderSky();
  // Radius 2400 at 15000 is 19 pixels here; sample halfway out, above and below the centre, and
  // the sky just outside the disc on either side.
  D3DCOLOR upper = pixels[size_t(32 - 10) * 64 + 32], lower = pixels[size_t(32 + 10) * 64 + 32];
  D3DCOLOR skyAbove = pixels[size_t(32 - 10) * 64 + 8], skyBelow = pixels[size_t(32 + 10) * 64 + 8];
  EXPECT_GT(brightness(upper), brightness(skyAbove) + 60);
  EXPECT_TRUE(ColourNear(lower, skyBelow, 12));
}

// A planet writes its alpha, so the night's stars stay hidden behind it: here one overhead fills
// the whole view.
TEST_F(SkyObjects, StarsStayHiddenBehindAPlanet) {
  long points[2];
  for (int withPlanet : {0, 1}) {
    MakeSky(0.0f, 0.0f);
    ASSERT_TRUE(WaitForPasses(1));
    RegisterSolidTexture("Planets\\white", 0xFFFFFFFF);
    if (withPlanet) sky->AddPlanet(scene.get(), "white", 300, 0, 270, 0, Vec3(1, 0, 0));
    ASSERT_TRUE(sky->Update(scene.get()));
    scene->SetFOVAndClipPlanes(30, 1, 20000);
    Look(Vec3(0, 1, 0));
    points[withPlanet] = countPoints(RenderSky());
    scene.reset();
  }
  EXPECT_GT(points[0], 3);
  EXPECT_EQ(points[1], 0);
}

}  // namespace
