#pragma once
// One contact of a sphere swept against the scenery: eight floats, of which the point, the
// unit normal and the penetration depth are read.
#include "core/Vec3.h"

struct SphereContact {
  Vec3 point;
  Vec3 normal;
  float depth = 0.0f;
  float reserved = 0.0f;
};
