#pragma once
// The random wave amplitudes of the ocean, the wind-driven spectrum that scales them, and the
// phase turn each wave takes in time.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/MathHelpers.h"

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

// Four lanes of SinCos at once, lane by lane the same operations, so the same results.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

inline void SinCos4(Float4 x, Float4& sine, Float4& cosine) {
  constexpr float kTwo23 = 8388608.0f;  // from here up every float is whole
  constexpr int32_t kSignBit = INT32_MIN;
  Float4 t = x * (1.0f / kTwoPi);
  // Round to nearest as std::nearbyint does in the default mode: t + 2^23 (with t's sign)
  // keeps no fraction. The sign is put back, as a turn count rounded to zero keeps it.
  Int4 sign = (Int4)t & kSignBit;
  Float4 magic = (Float4)(sign | (Int4)(Float4{} + kTwo23));
  Float4 magnitude = (Float4)((Int4)t & ~kSignBit);
  Float4 rounded = (Float4)(((Int4)((t + magic) - magic) & ~kSignBit) | sign);
  Float4 turns = magnitude < kTwo23 ? rounded : t;
  Float4 r = (x - turns * 6.28125f) - turns * 0.0019353072f;
  Int4 above = r > kHalfPi, below = r < -kHalfPi;
  r = above ? kPi - r : below ? -kPi - r : r;
  Float4 cosineSign = (above | below) ? Float4{} - 1.0f : Float4{} + 1.0f;
  Float4 r2 = r * r;
  sine = r * (1 + r2 * (-1 / 6.0f + r2 * (1 / 120.0f + r2 * (-1 / 5040.0f + r2 * (1 / 362880.0f + r2 * (-1 / 39916800.0f))))));
  cosine = cosineSign * (1 + r2 * (-0.5f + r2 * (1 / 24.0f + r2 * (-1 / 720.0f + r2 * (1 / 40320.0f + r2 * (-1 / 3628800.0f))))));
}

// SinCos of frequency[j] x seconds for j < count, four at a time.
inline void SinCosRow(const float* frequency, float seconds, int count, float* sine, float* cosine) {
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    Float4 phase, s, c;
    std::memcpy(&phase, frequency + j, sizeof phase);
    SinCos4(phase * seconds, s, c);
    std::memcpy(sine + j, &s, sizeof s);
    std::memcpy(cosine + j, &c, sizeof c);
  }
  for (; j < count; ++j) SinCos(frequency[j] * seconds, sine[j], cosine[j]);
}
