#pragma once
// The analytic daylight model: the sun's position for a place, date and clock time, the sky's
// zenith values and luminance distribution for a turbidity, and the colour of the sun after
// the atmosphere. The sky dome owns one and asks it for the colour of each dome direction.
// Not locked: the dome's worker calls Set and GetColor while the main thread reads only the sun
// colour ring, which SetTurbidity alone rebuilds.
#include <cstdint>
#include <vector>

#include "core/Vec3.h"
#include "effects/CSpectralCurve.h"

// Red, green, blue and luminance (or alpha).
struct SkyColor {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct CieXyz {
  float X, Y, Z;
};

struct LinearRgb {
  float r, g, b;
};

// Perez sky-luminance distribution coefficients.
struct PerezCoefficients {
  float A, B, C, D, E;
};

class CSkyModel {
 public:
  static constexpr int kRingSize = 720;

  CSkyModel();
  virtual ~CSkyModel() = default;

  // At least 1. Rebuilds the sun colour ring.
  void SetTurbidity(float turbidity);
  // Place in degrees, time zone in hours from the standard meridian, day of the year, clock time
  // in hours; computes the sun and the sky's distribution for them.
  void Set(float latitude, float longitude, int timeZone, int day, float time);
  // Sun azimuth and zenith angle in radians.
  static void SetSunPosition(float latitude, float longitude, int timeZone, int day, float time,
                             float* azimuth, float* zenith);

  // Packed ARGB colour of the sky in that direction. The exposure is the highest luminance of
  // the previous pass; `highest` is raised to the luminance met here.
  uint32_t GetColor(const Vec3& direction, float exposure, float* highest) const;
  // The sun's colour at that zenith angle, from the ring: (r, g, b, luminance), 1 at most.
  SkyColor GetSunColorAt(float zenith) const;

  float GetTurbidity() const { return m_turbidity; }
  float GetTime() const { return m_time; }
  float GetSunAzimuth() const { return m_sunAzimuth; }
  float GetSunZenith() const { return m_sunZenith; }
  const Vec3& GetSunDirection() const { return m_sunDirection; }
  float GetZenithLuminance() const { return m_zenithLuminance; }
  float GetZenithChromaX() const { return m_zenithChromaX; }
  float GetZenithChromaY() const { return m_zenithChromaY; }
  int GetGamma(int index) const { return m_gamma[index]; }
  const std::vector<SkyColor>& GetSunColorRing() const { return m_sunColors; }

 private:
  void ComputeZenith();
  void ComputePerez();
  void BuildGammaTable();
  void BuildSunColorRing();
  uint32_t PackColor(float x, float y, float luminance, float exposure, float* highest) const;

  float m_latitude = 0.0f, m_longitude = 0.0f;
  int m_standardMeridian = 0;
  int m_day = 0;
  float m_time = 0.0f;
  float m_turbidity = 2.25f;
  float m_sunAzimuth = 0.0f, m_sunZenith = 0.0f;
  // What every direction's colour needs of the sun's zenith angle, worked out once per Set.
  float m_sinSunZenith = 0.0f, m_cosSunZenith = 1.0f;
  Vec3 m_sunDirection;
  // Zenith luminance Y and chromaticity x, y, with the distribution of each.
  float m_zenithLuminance = 0.0f, m_zenithChromaX = 0.0f, m_zenithChromaY = 0.0f;
  PerezCoefficients m_perezLuminance{}, m_perezChromaX{}, m_perezChromaY{};
  // Each distribution at the zenith, which divides it for every direction; 1 for the zero
  // coefficients before the first Set.
  float m_luminanceAtZenith = 1.0f, m_chromaXAtZenith = 1.0f, m_chromaYAtZenith = 1.0f;
  int32_t m_gamma[256];
  int m_ringSize = kRingSize;
  std::vector<SkyColor> m_sunColors;
};

// Hours reduced into [0, 24) by whole days; anything not finite gives 0.
float WrapHours(float hours);

// (sin θ cos φ, cos θ, sin θ sin φ) with y at least 0.1, so a light from it always falls down.
Vec3 SphericalToDirection(float azimuth, float zenith);

// The sun's spectral radiance after the atmosphere, 350 to 800 nm every 5 nm.
CRegularSpectralCurve SunSpectralRadiance(float turbidity, float zenith);
CieXyz SpectrumToXyz(const CSpectralCurve& curve);
// CIE XYZ to linear Rec. 709 (D65) red, green and blue.
LinearRgb XyzToRgb(const CieXyz& xyz);
