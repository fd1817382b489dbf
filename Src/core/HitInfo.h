#pragma once
// The result record of every line-intersection operation.
#include <cfloat>
#include <cstdint>

#include "core/Vec3.h"

struct HitInfo {
  uint8_t hit = 1;
  uint8_t flags[3] = {0, 0, 0};
  float distance = FLT_MAX;
  Vec3 point;
  Vec3 normal;
  int32_t index[2] = {-1, -1};
  uint32_t extra = 0;
};
