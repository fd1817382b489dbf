#pragma once
// Things that follow the camera (particles, flocks) are kept within half a square's side of it,
// moved by whole sides.
#include <cmath>

inline float WrapAround(float p, float centre, float half) {
  // In double the offset of any two floats is finite, and the remainder is exact however many
  // sides away the point has drifted.
  const double offset = double(p) - double(centre);
  if (!(half > 0.0f) || !(std::fabs(offset) > half) || !std::isfinite(offset)) return p;
  return float(double(centre) + std::remainder(offset, 2.0 * double(half)));
}
