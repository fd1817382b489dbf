/*
 * Computes packed sky colours for directions and a ring of sun colours by zenith angle. Set places
 * the sun, then derives the zenith values and Perez coefficients from it and the current
 * turbidity; SetTurbidity rebuilds only the ring, so a new turbidity reaches GetColor at the next
 * Set. GetColor scales the zenith values by the Perez ratio and hands them to PackColor for
 * conversion, exposure and gamma. The ring comes from the spectral route instead,
 * SunSpectralRadiance through SpectrumToXyz to XyzToRgb, and GetSunColorAt interpolates in it.
 */
#include "effects/CSkyModel.h"

#include <algorithm>
#include <cmath>

#include "core/MathHelpers.h"
#include "effects/DaylightTables.h"

namespace {

constexpr float kGammaExponent = 0.8333333f;

float radians(float degrees) { return degrees * kPi / 180.0f; }

// Relative luminance distribution of the sky: the Perez formula, with the cosines of θ and γ
// that the three channels of a direction share.
float perez(const PerezCoefficients& k, float cosTheta, float gamma, float cosGamma) {
  // The division needs a cosine above 0; GetColor lifts y to keep it so.
  return (1.0f + k.A * std::exp(k.B / cosTheta)) *
         (1.0f + k.C * std::exp(k.D * gamma) + k.E * cosGamma * cosGamma);
}

// The same at the zenith, where θ = 0 and γ is the sun's zenith angle.
float perezAtZenith(const PerezCoefficients& k, float sunZenith) {
  float cosSun = std::cos(sunZenith);
  return (1.0f + k.A * std::exp(k.B)) *
         (1.0f + k.C * std::exp(k.D * sunZenith) + k.E * cosSun * cosSun);
}

// The program's luminance: red does not enter it.
float Luminance(float green, float blue) { return 0.9278f * green + 0.0722f * blue; }

// A colour with a negative channel is pulled towards white until none is below 0.
LinearRgb pullIntoGamut(LinearRgb c) {
  if (c.r >= 0.0f && c.g >= 0.0f && c.b >= 0.0f) return c;
  auto scale = [](float channel) {
    // The scale that brings a negative channel exactly to 0: -0.25 gives 1 / 1.25 = 0.8, and 0.8 *
    // (-1.25) + 1 = 0. Channels close to 1 would divide by almost nothing, so they ask for no
    // change.
    return std::fabs(1.0f - channel) > 0.001f ? 1.0f / (1.0f - channel) : 1.0f;
  };
  // A channel above 1 yields a negative scale and is passed over; the smallest of the others wins,
  // as it belongs to the most negative channel. (-0.25, 0.5, 2) takes 0.8 and becomes (0, 0.6,
  // 1.8), so values above 1 can remain.
  float s = scale(c.r) >= 0.0f ? scale(c.r) : 1.0f;
  for (float channel : {c.g, c.b})
    if (scale(channel) >= 0.0f) s = std::min(s, scale(channel));
  return LinearRgb{s * (c.r - 1.0f) + 1.0f, s * (c.g - 1.0f) + 1.0f, s * (c.b - 1.0f) + 1.0f};
}

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The published curves, built once; the sky dome's worker may be the first to ask.
struct Atmosphere {
  CRegularSpectralCurve solar{daylight::kSolar, daylight::kSolarCount, 380, 750};
  CIrregularSpectralCurve ozone{daylight::kOzoneWavelengths, daylight::kOzone, daylight::kOzoneCount};
  CIrregularSpectralCurve mixedGas{daylight::kMixedGasWavelengths, daylight::kMixedGas,
                                   daylight::kMixedGasCount};
  CIrregularSpectralCurve waterVapour{daylight::kWaterVapourWavelengths, daylight::kWaterVapour,
                                      daylight::kWaterVapourCount};
};

struct ColourMatching {
  CRegularSpectralCurve x{daylight::kCieX, daylight::kCieCount, 360, 830};
  CRegularSpectralCurve y{daylight::kCieY, daylight::kCieCount, 360, 830};
  CRegularSpectralCurve z{daylight::kCieZ, daylight::kCieCount, 360, 830};
};

// A function-local static is initialised once even if two threads arrive together, so callers need
// no lock.
const Atmosphere& getAtmosphere() {
  static const Atmosphere atmosphere;
  return atmosphere;
}

const ColourMatching& getColourMatching() {
  static const ColourMatching matching;
  return matching;
}

bool IsFinite(const SkyColor& c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

}  // namespace

float WrapHours(float hours) {
  // fmod keeps the sign of its argument: 25 becomes 1, but -1.5 stays -1.5 and needs the added day
  // to become 22.5.
  hours = std::fmod(hours, 24.0f);
  if (hours < 0.0f) hours += 24.0f;
  // NaN lands here too, and a hair below 0 comes back as 24 in single precision.
  return hours < 24.0f ? hours : 0.0f;
}

CSkyModel::CSkyModel() { BuildGammaTable(); }

// The Rec. 709 transfer shape with the program's own exponent.
void CSkyModel::BuildGammaTable() {
  for (int i = 0; i < 256; ++i) {
    // The curve has no linear part near black, so it starts at -0.099 and is clamped: entries 0 to
    // 14 are 0, and entry 15 is the first to reach 1.
    double curve = 1.099 * std::pow(i / 255.0, double(kGammaExponent)) - 0.099;
    m_gamma[i] = int32_t(255.0 * std::clamp(curve, 0.0, 1.0));
  }
}

void CSkyModel::SetTurbidity(float turbidity) {
  // At turbidity 1 the aerosol coefficient in SunSpectralRadiance is still just positive, about
  // 0.0002. Below roughly 0.995 it would turn negative, and haze would amplify the light.
  m_turbidity = std::max(turbidity, 1.0f);
  BuildSunColorRing();
}

void CSkyModel::Set(float latitude, float longitude, int timeZone, int day, float time) {
  m_latitude = latitude;
  m_longitude = longitude;
  m_standardMeridian = 15 * timeZone;
  m_day = day;
  m_time = WrapHours(time);
  // The sun comes first: the direction, the sine and cosine, ComputeZenith and ComputePerez all
  // read these two angles.
  SetSunPosition(latitude, longitude, timeZone, day, m_time, &m_sunAzimuth, &m_sunZenith);
  m_sunDirection = SphericalToDirection(m_sunAzimuth, m_sunZenith);
  m_sinSunZenith = std::sin(m_sunZenith);
  m_cosSunZenith = std::cos(m_sunZenith);
  ComputeZenith();
  ComputePerez();
}

void CSkyModel::SetSunPosition(float latitude, float longitude, int timeZone, int day, float time,
                               float* azimuth, float* zenith) {
  const float l = radians(latitude);
  const float J = float(day);
  const float meridian = 15.0f * float(timeZone);
  // Clock time plus a seasonal correction and the distance from the zone's meridian, where a
  // larger longitude means an earlier solar time. Clock 12 on day 175 in zone 0 at longitude 45
  // gives 12 - 0.03 - 3, about 8.97.
  float solarTime = WrapHours(time) + 0.17f * std::sin(4.0f * kPi * (J - 80.0f) / 373.0f) -
                    0.129f * std::sin(2.0f * kPi * (J - 8.0f) / 355.0f) +
                    (meridian - longitude) / 15.0f;
  // Zero on day 81, and at its largest, 0.4093 radians, a quarter period later on day 173.
  float declination = 0.4093f * std::sin(2.0f * kPi * (J - 81.0f) / 368.0f);
  // Counted from solar midnight, hence the minus before cosL * cosD * cosH below: at solar time
  // 12, cosH is -1 and the sun stands highest. Solar times outside 0 to 24 do no harm, since only
  // sines and cosines use the angle.
  float hourAngle = kPi * solarTime / 12.0f;
  float sinL = std::sin(l), cosL = std::cos(l);
  float sinD = std::sin(declination), cosD = std::cos(declination);
  float cosH = std::cos(hourAngle);
  *zenith = kPi / 2.0f - std::asin(sinL * sinD - cosL * cosD * cosH);
  *azimuth = -std::atan2(-cosD * std::sin(hourAngle), -(cosL * sinD + sinL * cosD * cosH));
}

void CSkyModel::ComputeZenith() {
  const float T = m_turbidity, t = m_sunZenith;
  // With the sun on the horizon chi is 0. With it overhead at turbidity 1, chi is 0.436π, still
  // short of the pole of tan at π/2.
  float chi = (0.44444445f - T * 0.008333334f) * (kPi - 2.0f * t);
  // The model's zenith luminance, scaled down for the program's colour range.
  m_zenithLuminance = 0.075f * ((4.0453f * T - 4.971f) * std::tan(chi) - 0.2155f * T) + 0.18144f;
  const float t2 = t * t, t3 = t2 * t, T2 = T * T;
  // Both chromaticities are cubic in the sun's zenith angle and quadratic in turbidity.
  m_zenithChromaX = T2 * (0.00165f * t3 - 0.00374f * t2 + 0.00208f * t) +
                    T * (-0.02902f * t3 + 0.06377f * t2 - 0.03202f * t + 0.00394f) +
                    (0.11693f * t3 - 0.21196f * t2 + 0.06052f * t + 0.25885f);
  m_zenithChromaY = T2 * (0.00275f * t3 - 0.0061f * t2 + 0.00316f * t) +
                    T * (-0.04214f * t3 + 0.0897f * t2 - 0.04153f * t + 0.00515f) +
                    (0.15346f * t3 - 0.26756f * t2 + 0.06669f * t + 0.26688f);
}

void CSkyModel::ComputePerez() {
  const float T = m_turbidity;
  m_perezLuminance = {0.17872f * T - 1.46303f, 0.42749f - 0.3554f * T, 5.32505f - 0.02266f * T,
                      0.12064f * T - 2.57705f, 0.37027f - 0.06696f * T};
  m_perezChromaX = {-0.01925f * T - 0.25922f, 0.00081f - 0.06651f * T, 0.21247f - 0.00041f * T,
                    -0.06409f * T - 0.89887f, 0.04517f - 0.00325f * T};
  m_perezChromaY = {-0.01669f * T - 0.26078f, 0.00921f - 0.09495f * T, 0.21023f - 0.00792f * T,
                    -0.04405f * T - 1.65369f, 0.05291f - 0.01092f * T};
  // These need the coefficients just set and the zenith angle of the current Set. Dividing by them
  // makes GetColor return the zenith values themselves for a look straight up.
  m_luminanceAtZenith = perezAtZenith(m_perezLuminance, m_sunZenith);
  m_chromaXAtZenith = perezAtZenith(m_perezChromaX, m_sunZenith);
  m_chromaYAtZenith = perezAtZenith(m_perezChromaY, m_sunZenith);
}

uint32_t CSkyModel::GetColor(const Vec3& direction, float exposure, float* highest) const {
  Vec3 v = direction.Normalized();
  if (v.y < 0.001f) {  // at or below the horizon: the horizon's colour
    v.y = 0.001f;
    v.Normalize();
  }
  float theta = std::acos(v.y);
  // Straight up there is no meaningful azimuth, and sin(theta) near 0 removes its term below, so 0
  // serves.
  bool overhead = theta < 0.00001f || (std::fabs(v.x) < 0.00001f && std::fabs(v.z) < 0.00001f);
  float phi = overhead ? 0.0f : std::atan2(v.z, v.x);
  float cosTheta = std::cos(theta);
  // Cosine of the angle to the sun, from the raw sun angles. m_sunDirection cannot replace them,
  // because its y is held at 0.1 or more even when the sun is lower.
  float cosSunAngle = std::cos(m_sunAzimuth - phi) * m_sinSunZenith * std::sin(theta) + cosTheta * m_cosSunZenith;
  // Rounding can carry the cosine slightly past ±1, where acos would return NaN.
  float gamma = cosSunAngle > 1.0f ? 0.0f : cosSunAngle < -1.0f ? kPi : std::acos(cosSunAngle);
  float cosGamma = std::cos(gamma);
  auto distribute = [&](float zenithValue, const PerezCoefficients& k, float atZenith) {
    return zenithValue * perez(k, cosTheta, gamma, cosGamma) / atZenith;
  };
  return PackColor(distribute(m_zenithChromaX, m_perezChromaX, m_chromaXAtZenith),
                   distribute(m_zenithChromaY, m_perezChromaY, m_chromaYAtZenith),
                   distribute(m_zenithLuminance, m_perezLuminance, m_luminanceAtZenith), exposure, highest);
}

uint32_t CSkyModel::PackColor(float x, float y, float luminance, float exposure,
                              float* highest) const {
  // From chromaticity and luminance to XYZ: x = y = 0.25 with luminance 1 gives X = 1 and Z = 2. y
  // must not be 0.
  CieXyz xyz{x / y * luminance, luminance, (1.0f - x - y) / y * luminance};
  LinearRgb c = pullIntoGamut(XyzToRgb(xyz));
  float brightness = Luminance(c.g, c.b);
  *highest = std::max(*highest, brightness);
  // Exposure only darkens; at 1 or less the colour stays as it is. The factor 0.999 lets the
  // brightest value land just above 1, for example 2 / 1.998, and the clamp below cuts it.
  if (exposure > 1.0f) {
    float scale = exposure * 0.999f;
    c = LinearRgb{c.r / scale, c.g / scale, c.b / scale};
  }
  // Alpha carries the brightness before exposure; the stars read it from the target.
  uint32_t alpha = uint32_t(clamp01(2.5f * brightness) * 255.0f);
  // The clamp also keeps the table index within 0 to 255.
  auto channel = [this](float value) { return uint32_t(m_gamma[int(255.0f * clamp01(value))]); };
  return alpha << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// Entry i is the sun at zenith angle iπ/N. Below about 94.5° the optical mass has no meaning
// and the numbers stop being finite: black.
void CSkyModel::BuildSunColorRing() {
  // Filled with black first, so that entries skipped below stay black.
  m_sunColors.assign(size_t(m_ringSize), SkyColor{});
  float brightest = 0.0f;
  for (int i = 0; i < m_ringSize; ++i) {
    // With 720 entries over π, neighbours are a quarter of a degree apart.
    float zenith = float(i) * kPi / float(m_ringSize);
    LinearRgb rgb = XyzToRgb(SpectrumToXyz(SunSpectralRadiance(m_turbidity, zenith)));
    SkyColor entry{rgb.r, rgb.g, rgb.b, Luminance(rgb.g, rgb.b)};
    // An infinite entry taken as the brightest would divide the finite ones down to 0.
    if (!IsFinite(entry)) continue;
    m_sunColors[size_t(i)] = entry;
    brightest = std::max(brightest, entry.a);
  }
  if (brightest <= 0.0f) return;
  // One common divisor keeps the hues and their relative strength, and gives the brightest entry
  // luminance 1.
  for (SkyColor& entry : m_sunColors)
    entry = SkyColor{entry.r / brightest, entry.g / brightest, entry.b / brightest, entry.a / brightest};
}

SkyColor CSkyModel::GetSunColorAt(float zenith) const {
  const int n = int(m_sunColors.size());
  if (n < 1) return SkyColor{};
  float a = std::fmod(zenith, kPi);
  if (a < 0.0f) a += kPi;
  // 45.1 degrees with 720 entries gives 180.4: entry 180, blended 0.4 of the way to entry 181. The
  // min guards against an angle that rounds up to π.
  int f = std::min(int(a * float(n) / kPi), n - 1);
  float t = clamp01(float(n) * (a - float(f) * kPi / float(n)) / kPi);
  const SkyColor& lower = m_sunColors[size_t(f)];
  const SkyColor& upper = m_sunColors[size_t((f + 1) % n)];
  return SkyColor{lower.r + t * (upper.r - lower.r), lower.g + t * (upper.g - lower.g),
                  lower.b + t * (upper.b - lower.b), lower.a + t * (upper.a - lower.a)};
}

Vec3 SphericalToDirection(float azimuth, float zenith) {
  Vec3 direction(std::sin(zenith) * std::cos(azimuth), std::cos(zenith),
                 std::sin(zenith) * std::sin(azimuth));
  direction.Normalize();
  // Raised after normalising, so the result is not of unit length for a low sun: at the horizon it
  // is about 1.005.
  if (direction.y < 0.1f) direction.y = 0.1f;
  return direction;
}

CRegularSpectralCurve SunSpectralRadiance(float turbidity, float zenith) {
  constexpr int kSamples = 91;
  const float beta = 0.04608366f * turbidity - 0.04586026f;
  // pow with a fractional exponent needs a positive base, and the difference would reach 0 at
  // 1.6386 radians, about 93.9 degrees. The sum below is close to 1 for a sun overhead, so the
  // mass there is about 1.
  const float c = std::max(1.6386f - zenith, 0.03f);
  const float mass = 1.0f / (0.00094f * std::pow(c, -1.253f) + std::cos(zenith));
  const Atmosphere& atmosphere = getAtmosphere();
  float samples[kSamples];
  for (int i = 0; i < kSamples; ++i) {
    float lambda = 350.0f + 5.0f * float(i);
    // The curves are looked up in nanometres, but the two power laws below take micrometres: 550
    // becomes 0.55.
    float mu = lambda / 1000.0f;
    float ko = atmosphere.ozone.Evaluate(lambda);
    float kg = atmosphere.mixedGas.Evaluate(lambda);
    float kwa = atmosphere.waterVapour.Evaluate(lambda);
    float rayleigh = std::exp(-0.008735f * std::pow(mu, -4.08f) * mass);
    float aerosol = std::exp(-beta * std::pow(mu, -1.3f) * mass);
    float ozone = std::exp(-0.35f * ko * mass);
    float gas = std::exp(-1.41f * kg * mass / std::pow(1.0f + 118.93f * kg * mass, 0.45f));
    float water = std::exp(-0.477f * kwa * mass / std::pow(1.0f + 40.14f * kwa * mass, 0.45f));
    // The losses are treated as independent, so their transmittances multiply.
    samples[i] = 106.0f * atmosphere.solar.Evaluate(lambda) * rayleigh * aerosol * ozone * gas * water;
  }
  return CRegularSpectralCurve(samples, kSamples, 350.0f, 800.0f);
}

CieXyz SpectrumToXyz(const CSpectralCurve& curve) {
  const ColourMatching& matching = getColourMatching();
  CieXyz xyz{0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 100; ++i) {
    // Midpoints of 100 slices of 4.5 nm, from 352.25 to 797.75. The sums are not multiplied by the
    // slice width, so the result is relative; the ring's division by its brightest entry cancels
    // that factor.
    float lambda = 350.0f + (float(i) + 0.5f) * 4.5f;
    float value = curve.Evaluate(lambda);
    xyz.X += value * matching.x.Evaluate(lambda);
    xyz.Y += value * matching.y.Evaluate(lambda);
    xyz.Z += value * matching.z.Evaluate(lambda);
  }
  return xyz;
}

LinearRgb XyzToRgb(const CieXyz& c) {
  // Colours outside the Rec. 709 gamut come out with negative channels. PackColor pulls them in,
  // while the ring stores them as they are.
  return LinearRgb{3.240479f * c.X - 1.53715f * c.Y - 0.498535f * c.Z,
                   -0.969256f * c.X + 1.875991f * c.Y + 0.041556f * c.Z,
                   0.055648f * c.X - 0.204043f * c.Y + 1.057311f * c.Z};
}
