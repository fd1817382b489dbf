/*
 * Draws normal deviates and weighs wave vectors by the wind; the generator keeps a spare between
 * calls, while the spectrum holds no state.
 */
#include "effects/OceanSpectrum.h"

#include <cmath>

#include "platform/crt/Rand.h"

namespace {
constexpr float kInverseGravity = 0.101936795f;  // 1 / 9.81

float uniformSigned() { return 2.0f * static_cast<float>(crt::rand()) / static_cast<float>(crt::kRandMax) - 1.0f; }
}  // namespace

float GaussianRandom::Next() {
  if (m_haveSpare) {
    m_haveSpare = false;
    return m_spare;
  }
  float u1, u2, s;
  do {
    u1 = uniformSigned();
    u2 = uniformSigned();
    s = u1 * u1 + u2 * u2;
  } while (s >= 1.0f);
  float factor = std::sqrt(-2.0f * std::log(s) / s);
  m_spare = u2 * factor;
  m_haveSpare = true;
  return u1 * factor;
}

float PhillipsSpectrum(float amplitude, float kx, float kz, float windX, float windZ) {
  float k2 = kx * kx + kz * kz;
  float w2 = windX * windX + windZ * windZ;
  if (k2 == 0.0f || w2 == 0.0f) return 0.0f;
  float largest = w2 * kInverseGravity;  // the largest wave the wind raises, squared below
  float along = kx * windX + kz * windZ;
  // The last quotient is the squared cosine between wave and wind: 1 along or against it, 0
  // across.
  float value = amplitude * std::exp(-1.0f / (k2 * largest * largest)) / (k2 * k2) * (along * along) / (k2 * w2);
  // Overflow at a tiny k and NaN operands both fail this test and give 0.
  return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}
