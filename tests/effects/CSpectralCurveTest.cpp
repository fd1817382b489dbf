#include "effects/CSpectralCurve.h"

#include <gtest/gtest.h>

#include "effects/CSkyModel.h"

namespace {

TEST(SpectralCurve, RegularCurveInterpolatesInsideItsRangeOnly) {
  const float samples[] = {1.0f, 3.0f, 2.0f};
  CRegularSpectralCurve curve(samples, 3, 400.0f, 500.0f);
  struct Case {
    float wavelength, value;
  } cases[] = {{399.9f, 0}, {400, 1}, {425, 2}, {450, 3}, {475, 2.5f}, {500, 2}, {500.1f, 0}};
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.wavelength), c.value, 1e-5f) << c.wavelength;
}

TEST(SpectralCurve, IrregularCurveHoldsItsEndAmplitudes) {
  const float wavelengths[] = {400.0f, 410.0f, 450.0f}, amplitudes[] = {2.0f, 4.0f, 0.0f};
  CIrregularSpectralCurve curve(wavelengths, amplitudes, 3);
  struct Case {
    float wavelength, value;
  } cases[] = {{300, 2}, {400, 2}, {405, 3}, {430, 2}, {450, 0}, {900, 0}};
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.wavelength), c.value, 1e-5f) << c.wavelength;
  EXPECT_EQ(CIrregularSpectralCurve(wavelengths, amplitudes, 0).Evaluate(400), 0.0f);
  EXPECT_EQ(CIrregularSpectralCurve(wavelengths + 1, amplitudes + 1, 1).Evaluate(700), 4.0f);
}

TEST(SpectralCurve, AverageAndMaximumSampleWholeNanometresFrom350) {
  const float flat[] = {2.0f, 2.0f};
  CRegularSpectralCurve curve(flat, 2, 300.0f, 900.0f);
  EXPECT_EQ(curve.AverageUpTo(350), 0.0f);
  EXPECT_NEAR(curve.AverageUpTo(400), 100.0f, 1e-3f);
  EXPECT_NEAR(curve.AverageUpTo(360.5f), 21.0f, 1e-3f);
  const float peak[] = {0.0f, 5.0f, 0.0f};
  EXPECT_NEAR(CRegularSpectralCurve(peak, 3, 500.0f, 520.0f).Maximum(), 5.0f, 1e-5f);
}

TEST(SpectralCurve, SunSpectrumDimsAndReddensTowardsTheHorizon) {
  CRegularSpectralCurve high = SunSpectralRadiance(2.25f, 0.0f);
  CRegularSpectralCurve low = SunSpectralRadiance(2.25f, 1.5f);
  EXPECT_EQ(high.Evaluate(370), 0.0f);  // no solar data below 380 nm
  EXPECT_GT(high.Evaluate(450), low.Evaluate(450));
  EXPECT_GT(low.Evaluate(650) / low.Evaluate(450), high.Evaluate(650) / high.Evaluate(450));
  CieXyz xyz = SpectrumToXyz(high);
  EXPECT_GT(xyz.Y, 0.0f);
  LinearRgb white = XyzToRgb(CieXyz{0.9505f, 1.0f, 1.089f});  // D65 white
  EXPECT_NEAR(white.r, 1.0f, 2e-3f);
  EXPECT_NEAR(white.g, 1.0f, 2e-3f);
  EXPECT_NEAR(white.b, 1.0f, 2e-3f);
}

}  // namespace
