#pragma once
// The force the wind affectors add up at one point.
#include "core/Vec3.h"

struct CWindForce {
  Vec3 force;

  void Reset() { force = Vec3(); }
  void Add(float x, float y, float z) { force += Vec3(x, y, z); }
};
