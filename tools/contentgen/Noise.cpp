/*
 * Turns integer coordinates and a seed into repeatable pseudo-random values. Lattice hashes become
 * fractions, value noise blends the fractions at the surrounding lattice points, and the fractal
 * sums stack octaves of that noise. The generator is separate: it carries its own 64-bit state, so
 * its results depend on the order of calls.
 */
#include "Noise.h"

#include <cmath>

namespace contentgen {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
float HashUnit(uint32_t x, uint32_t y, uint32_t seed) { return float(Hash(x, y, seed) >> 8) / 16777216.0f; }

float ValueNoise(float x, float y, uint32_t seed, int period) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  float tx = x - fx, ty = y - fy;
  // Eases the fraction so the slope is zero at lattice points and cell borders don't show as
  // creases.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto lattice = [&](int px, int py) {
    if (period > 0) {
      // The remainder of a negative number is negative, hence the second step: with period 4, -1
      // gives -1, then 3.
      px = ((px % period) + period) % period;
      py = ((py % period) + period) % period;
    }
    return HashUnit(uint32_t(px), uint32_t(py), seed);
  };
  float a = lattice(ix, iy), b = lattice(ix + 1, iy), c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fractal(float x, float y, uint32_t seed, int octaves, float gain, int period) {
  float sum = 0, amplitude = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * ValueNoise(x, y, seed + uint32_t(o) * 101u, period);
    total += amplitude;
    x *= 2;
    y *= 2;
    // Coordinates double per octave, so the period must too, or finer octaves would repeat early.
    if (period > 0) period *= 2;
    amplitude *= gain;
  }
  return sum / total;
}

float ValueNoise3(float x, float y, float z, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  int ix = int(fx), iy = int(fy), iz = int(fz);
  auto smooth = [](float t) { return t * t * (3 - 2 * t); };
  float tx = smooth(x - fx), ty = smooth(y - fy), tz = smooth(z - fz);
  // The hash takes two coordinates, so z is folded into the seed.
  auto lattice = [&](int px, int py, int pz) { return HashUnit(uint32_t(px), uint32_t(py), seed ^ Hash(uint32_t(pz), 0x51u, seed)); };
  auto plane = [&](int pz) {
    float a = lattice(ix, iy, pz), b = lattice(ix + 1, iy, pz), c = lattice(ix, iy + 1, pz), d = lattice(ix + 1, iy + 1, pz);
    float low = a + (b - a) * tx, high = c + (d - c) * tx;
    return low + (high - low) * ty;
  };
  float near = plane(iz), far = plane(iz + 1);
  return near + (far - near) * tz;
}

float Fractal3(float x, float y, float z, uint32_t seed, int octaves, float gain) {
  float sum = 0, amplitude = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * ValueNoise3(x, y, z, seed + uint32_t(o) * 101u);
    total += amplitude;
    x *= 2, y *= 2, z *= 2;
    amplitude *= gain;
  }
  return sum / total;
}

uint32_t Random::Next() {
  m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
  uint64_t x = m_state;
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return uint32_t(x >> 32);
}

float Random::Unit() { return float(Next() >> 8) / 16777216.0f; }
float Random::Range(float low, float high) { return low + (high - low) * Unit(); }
// A count of zero or less yields 0 without advancing the state.
int Random::Below(int count) { return count > 0 ? int(Next() % uint32_t(count)) : 0; }

}  // namespace contentgen
