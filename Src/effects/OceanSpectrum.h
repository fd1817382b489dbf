#pragma once
// The random wave amplitudes of the ocean and the wind-driven spectrum that scales them.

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
