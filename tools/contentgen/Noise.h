#pragma once
// Deterministic noise: a hash of integer lattice points and a fixed seed, never the C library's
// generator, so every run and machine paints the same pixels and samples.
#include <cstdint>

namespace contentgen {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed);
float HashUnit(uint32_t x, uint32_t y, uint32_t seed);  // 0..1

// Smooth value noise in 0..1. With a period > 0 the lattice wraps every `period` units, so a
// texture that many pixels wide tiles without a seam.
float ValueNoise(float x, float y, uint32_t seed, int period = 0);
// Octaves of value noise, each twice the frequency and `gain` times the amplitude; 0..1.
float Fractal(float x, float y, uint32_t seed, int octaves, float gain = 0.5f, int period = 0);

// The same in space, for textures painted on models: a point of the surface takes its colour
// from where it lies, so the pattern runs across the seams of the texture's charts.
float ValueNoise3(float x, float y, float z, uint32_t seed);
float Fractal3(float x, float y, float z, uint32_t seed, int octaves, float gain = 0.5f);

// A small generator for sequences of choices (event times, pitches) with a fixed seed.
class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next();
  float Unit();                        // 0..1
  float Range(float low, float high);  // low..high
  int Below(int count);                // 0..count-1
  float Signed() { return Range(-1.0f, 1.0f); }

 private:
  uint64_t m_state;
};

}  // namespace contentgen
