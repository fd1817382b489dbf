#pragma once
// The board's figures for the benchmarks: 32 bodies of revolution of about 2,000 triangles, a
// fixed mesh as the figures are, and the squares they stand on.
#include <cmath>

#include "render/PMWriter.h"

constexpr int kSegments = 32, kRings = 32;  // 2 x 32 x 31 = 1,984 triangles
constexpr float kPi = 3.1415927f;

inline PMModel Figure() {
  PMModel model;
  model.fixedMesh = true;
  for (int ring = 0; ring <= kRings; ++ring) {
    float t = float(ring) / kRings, height = 80.0f * t;
    float radius = 20.0f * std::sin(kPi * t) * (1.2f - 0.5f * t) + 2.0f;
    for (int s = 0; s < kSegments; ++s) {
      float angle = 2 * kPi * s / kSegments;
      model.positions.push_back(Vec3(radius * std::cos(angle), height, radius * std::sin(angle)));
    }
  }
  auto at = [](int ring, int s) { return uint16_t(ring * kSegments + s % kSegments); };
  for (int ring = 0; ring < kRings; ++ring)
    for (int s = 0; s < kSegments; ++s) {
      if (ring > 0) {
        float uv[3][2] = {{0, 0}, {0, 1}, {1, 1}};
        model.triangles.push_back(MakePMTriangle(at(ring, s), at(ring + 1, s + 1), at(ring + 1, s), 0, PMCornerMapping(uv)));
      }
      if (ring < kRings - 1) {
        float uv[3][2] = {{0, 0}, {1, 0}, {1, 1}};
        model.triangles.push_back(MakePMTriangle(at(ring, s), at(ring, s + 1), at(ring + 1, s + 1), 0, PMCornerMapping(uv)));
      }
    }
  model.materials.push_back(MakePMMaterial("figure", false));
  return model;
}

// Two rows at each end of an 8 x 8 board of 100-unit squares.
inline Vec3 Square(int i) { return Vec3(-750.0f + 100.0f * (i % 8), 0.0f, 50.0f + 100.0f * (i / 8 + (i >= 16 ? 4 : 0))); }
