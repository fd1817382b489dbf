#pragma once
// The random wave amplitudes of the ocean, the wind-driven spectrum that scales them, and the
// phase turn each wave takes in time.
#include <cmath>

// Normal deviates from the C runtime's generator by the polar Box-Muller method: each accepted
// pair gives two values, the second kept for the next call.
class GaussianRandom {
 public:
  float Next();

 private:
  bool m_haveSpare = false;
  float m_spare = 0.0f;
};

// The Phillips spectrum at wave vector (kx, kz) for the wind (wx, wz): 0 at k = 0. A sea without
// wind, a negative amplitude or arguments that are no numbers give 0, never NaN.
float PhillipsSpectrum(float amplitude, float kx, float kz, float windX, float windZ);

// Sine and cosine within 1e-6, without the library's call: the spectrum takes one pair per
// texel every frame. Whole turns are taken off in two parts so that large phases stay exact.
inline void SinCos(float x, float& sine, float& cosine) {
  constexpr float kTwoPi = 6.2831855f, kPi = 3.14159265f, kHalfPi = 1.57079633f;
  float turns = std::nearbyint(x * (1.0f / kTwoPi));
  float r = (x - turns * 6.28125f) - turns * 0.0019353072f;
  float sign = 1.0f;
  if (r > kHalfPi) {
    r = kPi - r;
    sign = -1.0f;
  } else if (r < -kHalfPi) {
    r = -kPi - r;
    sign = -1.0f;
  }
  float r2 = r * r;
  sine = r * (1 + r2 * (-1 / 6.0f + r2 * (1 / 120.0f + r2 * (-1 / 5040.0f + r2 * (1 / 362880.0f + r2 * (-1 / 39916800.0f))))));
  cosine = sign * (1 + r2 * (-0.5f + r2 * (1 / 24.0f + r2 * (-1 / 720.0f + r2 * (1 / 40320.0f + r2 * (-1 / 3628800.0f))))));
}
