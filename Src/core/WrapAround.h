#pragma once
// Things that follow the camera (particles, flocks) are kept within half a square's side of it,
// moved by whole sides.
#include <cmath>

inline float WrapAround(float p, float centre, float half) {
  float side = 2.0f * half;
  if (p - centre > half) p -= std::trunc((p - centre) / side + 1.0f) * side;
  if (p - centre < -half) p += std::trunc(1.0f - (p - centre) / side) * side;
  return p;
}
