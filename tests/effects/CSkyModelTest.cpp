#include "effects/CSkyModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr float kPi = 3.14159265f;

// The system's place and date: latitude 30, longitude 45, meridian 0, day 175.
void setAt(CSkyModel& model, float time) { model.Set(30.0f, 45.0f, 0, 175, time); }

struct Argb {
  int a, r, g, b;
};
Argb Unpack(uint32_t c) {
  return Argb{int(c >> 24), int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
}

class SkyModelTest : public ::testing::Test {
 protected:
  void SetUp() override { model.SetTurbidity(2.25f); }
  uint32_t Color(const Vec3& direction, float exposure = 1.0f) {
    float highest = 0.0f;
    return model.GetColor(direction, exposure, &highest);
  }
  float Luminance(const Vec3& direction) {
    float highest = 0.0f;
    model.GetColor(direction, 1.0f, &highest);
    return highest;
  }
  CSkyModel model;
};

// Worked by hand for day 175: declination 0.4093 sin(2π·94/368) = 0.40906; the equation of time
// and the longitude give solar time = clock − 3.03385 h.
TEST_F(SkyModelTest, SunFollowsTheSolarFormulas) {
  struct Case {
    float time, zenith, azimuth;
    Vec3 direction;
  } cases[] = {
      // 12:00: solar time 8.96615, hour angle 2.34733.
      {12.0f, 0.71404f, 1.60587f, {-0.02296f, 0.75572f, 0.65449f}},
      // 15:00: solar time 11.96615, the sun close to culmination.
      {15.0f, 0.11481f, 0.07104f, {0.11427f, 0.99342f, 0.00813f}},
      // 21:30, dusk: solar time 18.46615, hour angle 4.83443.
      {21.5f, 1.46847f, -1.98494f, {-0.40030f, 0.10215f, -0.91067f}},
      // A whole day later the sky is the same.
      {45.5f, 1.46847f, -1.98494f, {-0.40030f, 0.10215f, -0.91067f}},
  };
  for (const Case& c : cases) {
    setAt(model, c.time);
    EXPECT_NEAR(model.GetSunZenith(), c.zenith, 2e-4f) << c.time;
    EXPECT_NEAR(model.GetSunAzimuth(), c.azimuth, 2e-4f) << c.time;
    const Vec3& d = model.GetSunDirection();
    EXPECT_NEAR(d.x, c.direction.x, 2e-4f) << c.time;
    EXPECT_NEAR(d.y, c.direction.y, 2e-4f) << c.time;
    EXPECT_NEAR(d.z, c.direction.z, 2e-4f) << c.time;
    float azimuth, zenith;
    CSkyModel::SetSunPosition(30.0f, 45.0f, 0, 175, c.time, &azimuth, &zenith);
    EXPECT_EQ(zenith, model.GetSunZenith());
    EXPECT_EQ(azimuth, model.GetSunAzimuth());
  }
  EXPECT_FLOAT_EQ(model.GetTime(), 21.5f);
}

TEST_F(SkyModelTest, NoonSkyIsBlueAndDuskIsBrightestLowTowardsTheSun) {
  setAt(model, 12.0f);
  Argb zenith = Unpack(Color(Vec3(0, 1, 0)));
  EXPECT_GT(zenith.b, zenith.g);
  EXPECT_GT(zenith.g, zenith.r);

  setAt(model, 21.5f);
  const Vec3 sun = model.GetSunDirection();
  const Vec3 up(0, 1, 0), towards(sun.x, 0.05f, sun.z), away(-sun.x, 0.05f, -sun.z);
  Argb overhead = Unpack(Color(up)), low = Unpack(Color(towards));
  EXPECT_LT(overhead.a, low.a);
  EXPECT_LT(overhead.r + overhead.g + overhead.b, low.r + low.g + low.b);
  EXPECT_GT(low.r, overhead.r);
  EXPECT_LT(Luminance(up), Luminance(towards));
  EXPECT_LT(Luminance(away), Luminance(towards));
}

TEST_F(SkyModelTest, StraightUpGivesTheZenithValuesThemselves) {
  setAt(model, 12.0f);
  float highest = 0.0f;
  model.GetColor(Vec3(0, 2, 0), 1.0f, &highest);
  float Y = model.GetZenithLuminance(), x = model.GetZenithChromaX(), y = model.GetZenithChromaY();
  LinearRgb rgb = XyzToRgb(CieXyz{x / y * Y, Y, (1 - x - y) / y * Y});
  ASSERT_GE(std::min({rgb.r, rgb.g, rgb.b}), 0.0f);
  EXPECT_NEAR(highest, 0.9278f * rgb.g + 0.0722f * rgb.b, 1e-5f);
}

// The luminance of a direction away from the zenith, worked in double precision from the
// distribution formulas. One model is set to each time in turn, as the dome's worker does, so
// a value kept from an earlier time shows.
TEST_F(SkyModelTest, DirectionsAwayFromTheZenithFollowTheDistribution) {
  const double T = 2.25;
  const double coefficients[3][5] = {
      {0.17872 * T - 1.46303, 0.42749 - 0.3554 * T, 5.32505 - 0.02266 * T, 0.12064 * T - 2.57705,
       0.37027 - 0.06696 * T},
      {-0.01925 * T - 0.25922, 0.00081 - 0.06651 * T, 0.21247 - 0.00041 * T, -0.06409 * T - 0.89887,
       0.04517 - 0.00325 * T},
      {-0.01669 * T - 0.26078, 0.00921 - 0.09495 * T, 0.21023 - 0.00792 * T, -0.04405 * T - 1.65369,
       0.05291 - 0.01092 * T}};
  auto F = [](const double* k, double theta, double gamma) {
    return (1 + k[0] * std::exp(k[1] / std::cos(theta))) *
           (1 + k[2] * std::exp(k[3] * gamma) + k[4] * std::cos(gamma) * std::cos(gamma));
  };
  const double x = 0.6, y = 0.45, z = -0.66;
  const double length = std::sqrt(x * x + y * y + z * z);
  const double theta = std::acos(y / length), phi = std::atan2(z, x);
  for (float time : {7.0f, 12.0f, 21.5f, 15.0f}) {
    setAt(model, time);
    const double sunZenith = model.GetSunZenith(), sunAzimuth = model.GetSunAzimuth();
    const double gamma = std::acos(std::cos(sunAzimuth - phi) * std::sin(sunZenith) * std::sin(theta) +
                                   std::cos(theta) * std::cos(sunZenith));
    const double zenith[3] = {model.GetZenithLuminance(), model.GetZenithChromaX(), model.GetZenithChromaY()};
    double value[3];
    for (int c = 0; c < 3; ++c) value[c] = zenith[c] * F(coefficients[c], theta, gamma) / F(coefficients[c], 0, sunZenith);
    const double Y = value[0], cx = value[1], cy = value[2];
    LinearRgb rgb = XyzToRgb(CieXyz{float(cx / cy * Y), float(Y), float((1 - cx - cy) / cy * Y)});
    ASSERT_GE(std::min({rgb.r, rgb.g, rgb.b}), 0.0f) << time;
    EXPECT_NEAR(Luminance(Vec3(float(x), float(y), float(z))), 0.9278f * rgb.g + 0.0722f * rgb.b, 2e-4f) << time;
  }
}

TEST_F(SkyModelTest, DirectionsBelowTheHorizonTakeTheHorizonColour) {
  setAt(model, 18.0f);
  for (Vec3 below : {Vec3(2, -1, 0), Vec3(-1, -4, 3), Vec3(0.3f, 0, -1)}) {
    Vec3 flat(below.x, 0, below.z);
    flat.Normalize();
    EXPECT_EQ(Color(below), Color(Vec3(flat.x, 0.001f, flat.z))) << below.x;
  }
  EXPECT_EQ(Color(Vec3(0, -1, 0)), Color(Vec3(0, 1, 0)));  // no horizontal part: straight up
}

TEST_F(SkyModelTest, ExposureScalesColourAndAlphaCarriesTheLuminance) {
  setAt(model, 15.0f);
  const Vec3 towardsSun = model.GetSunDirection();
  for (Vec3 v : {Vec3(0, 1, 0), Vec3(1, 0.2f, 0), towardsSun}) {
    float highest = 0.0f;
    Argb plain = Unpack(model.GetColor(v, 1.0f, &highest));
    EXPECT_EQ(plain.a, int(std::min(2.5f * highest, 1.0f) * 255.0f));
    EXPECT_EQ(model.GetColor(v, 0.25f, &highest), model.GetColor(v, 1.0f, &highest));
    Argb exposed = Unpack(model.GetColor(v, 4.0f, &highest));
    EXPECT_EQ(exposed.a, plain.a);
    EXPECT_LE(exposed.g, plain.g);
    EXPECT_LT(exposed.r + exposed.g + exposed.b, plain.r + plain.g + plain.b);
  }
  // The highest luminance only ever rises.
  float highest = 50.0f;
  model.GetColor(Vec3(0, 1, 0), 1.0f, &highest);
  EXPECT_EQ(highest, 50.0f);
}

TEST(SkyModel, GammaTableRunsFromBlackToFullWhite) {
  CSkyModel model;
  EXPECT_EQ(model.GetGamma(0), 0);
  EXPECT_EQ(model.GetGamma(255), 255);
  // 1.099 (128/255)^0.8333333 − 0.099 = 0.5198
  EXPECT_EQ(model.GetGamma(128), 132);
  for (int i = 1; i < 256; ++i) EXPECT_GE(model.GetGamma(i), model.GetGamma(i - 1));
}

TEST(SkyModel, SunColourRingIsBrightestOverheadAndBlackBelowTheHorizon) {
  CSkyModel model;
  EXPECT_EQ(model.GetSunColorAt(0.5f).a, 0.0f);  // no ring before a turbidity is set
  model.SetTurbidity(2.25f);
  const auto& ring = model.GetSunColorRing();
  ASSERT_EQ(ring.size(), size_t(CSkyModel::kRingSize));
  EXPECT_FLOAT_EQ(ring[0].a, 1.0f);
  for (const SkyColor& entry : ring) EXPECT_LE(entry.a, 1.0f);
  SkyColor horizon = model.GetSunColorAt(kPi / 2);
  EXPECT_LT(horizon.a, 0.05f);
  EXPECT_GT(horizon.r, horizon.b);  // a low sun is red
  for (float degrees : {95.0f, 120.0f, 179.0f}) {
    SkyColor below = model.GetSunColorAt(degrees * kPi / 180.0f);
    EXPECT_EQ(below.a, 0.0f) << degrees;
    EXPECT_EQ(below.r, 0.0f) << degrees;
  }
  // Between entries the colour is interpolated; angles wrap by whole half turns.
  SkyColor between = model.GetSunColorAt(1.5f * kPi / CSkyModel::kRingSize);
  EXPECT_NEAR(between.a, (ring[1].a + ring[2].a) / 2, 1e-4f);
  EXPECT_NEAR(model.GetSunColorAt(0.3f + kPi).g, model.GetSunColorAt(0.3f).g, 1e-4f);
  EXPECT_NEAR(model.GetSunColorAt(0.3f - 2 * kPi).g, model.GetSunColorAt(0.3f).g, 1e-4f);
}

TEST(SkyModel, TurbidityIsAtLeastOne) {
  CSkyModel model;
  model.SetTurbidity(0.5f);
  EXPECT_EQ(model.GetTurbidity(), 1.0f);
}

TEST(SkyModel, SphericalDirectionsNeverPointBelowATenthUp) {
  Vec3 up = SphericalToDirection(1.0f, 0.0f);
  EXPECT_NEAR(up.y, 1.0f, 1e-6f);
  Vec3 east = SphericalToDirection(0.0f, kPi / 2);
  EXPECT_NEAR(east.x, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(east.y, 0.1f);
  Vec3 down = SphericalToDirection(kPi / 2, 2.5f);
  EXPECT_FLOAT_EQ(down.y, 0.1f);
  EXPECT_NEAR(down.z, std::sin(2.5f), 1e-6f);
}

}  // namespace
