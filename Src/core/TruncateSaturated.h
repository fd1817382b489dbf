#pragma once
// Frames and modes are floats that scripts may set to anything; the whole number is their
// truncation, saturated so that huge values stay in range and NaN reads as 0.
#include <algorithm>
#include <cmath>
#include <cstdint>

inline int32_t TruncateSaturated(float frame) {
  if (std::isnan(frame)) return 0;
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  return static_cast<int32_t>(std::clamp(frame, -kLimit, kLimit));
}
