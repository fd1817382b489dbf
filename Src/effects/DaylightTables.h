#pragma once
// Published data of the daylight model: the solar spectrum outside the atmosphere, the
// absorption of ozone, mixed gases and water vapour, and the CIE 1931 2-degree colour-matching
// functions.

namespace daylight {

// Solar spectral radiance, 380 to 750 nm every 10 nm.
constexpr int kSolarCount = 38;
extern const float kSolar[kSolarCount];

// Absorption coefficients at the wavelengths listed with them.
constexpr int kOzoneCount = 64;
extern const float kOzoneWavelengths[kOzoneCount];
extern const float kOzone[kOzoneCount];
constexpr int kMixedGasCount = 4;
extern const float kMixedGasWavelengths[kMixedGasCount];
extern const float kMixedGas[kMixedGasCount];
constexpr int kWaterVapourCount = 13;
extern const float kWaterVapourWavelengths[kWaterVapourCount];
extern const float kWaterVapour[kWaterVapourCount];

// Colour matching, 360 to 830 nm every 5 nm.
constexpr int kCieCount = 95;
extern const float kCieX[kCieCount];
extern const float kCieY[kCieCount];
extern const float kCieZ[kCieCount];

}  // namespace daylight
