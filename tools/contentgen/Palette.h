#pragma once
// The game's one look: carved stone, worked gold and parchment, shared by the GUI skin, the
// sprites and the pictures.
#include <algorithm>
#include <cmath>

#include "Image.h"
#include "Noise.h"

namespace contentgen {

// Gold from its shadow (0) through its body (0.5) to its highlight (1).
inline Rgba Gold(float shade) {
  shade = std::clamp(shade, 0.0f, 1.0f);
  const Rgba dark = FromHex(0x4A2E0C), body = FromHex(0xC8962E), light = FromHex(0xFFEBA8);
  return shade < 0.5f ? Mix(dark, body, shade * 2) : Mix(body, light, (shade - 0.5f) * 2);
}

// Weathered grey-brown stone; `period` (pixels) makes it tile across that width.
inline Rgba Stone(float x, float y, uint32_t seed, float scale = 6.0f, int period = 0) {
  int lattice = period > 0 ? std::max(1, int(std::lround(float(period) / scale))) : 0;
  float n = Fractal(x / scale, y / scale, seed, 4, 0.55f, lattice);
  float grit = HashUnit(uint32_t(std::floor(x)), uint32_t(std::floor(y)), seed ^ 0x5157u) * 0.06f;
  return Mix(FromHex(0x2E2A27), FromHex(0x6E665C), std::clamp(n * 1.3f - 0.15f + grit, 0.0f, 1.0f));
}

inline Rgba Parchment(float x, float y, uint32_t seed) {
  float n = Fractal(x / 24.0f, y / 24.0f, seed, 5, 0.5f);
  float fibre = Fractal(x / 3.0f, y / 40.0f, seed + 7, 2, 0.5f);
  return Mix(FromHex(0xB89560), FromHex(0xF2E2B6), std::clamp(n * 1.25f - 0.05f + (fibre - 0.5f) * 0.12f, 0.0f, 1.0f));
}

inline Rgba Outline(float alpha = 1.0f) { return {0.08f, 0.06f, 0.04f, alpha}; }

}  // namespace contentgen
