#pragma once
// A triangle gathered from the scenery, as three world-space corners.
#include "core/Vec3.h"

struct CollectedTriangle {
  Vec3 corner[3];
};
