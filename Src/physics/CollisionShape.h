#pragma once
// The collision shape a rigid body owns. Positions of the shape are in physics units (one is
// 100 engine units) unless a field says otherwise.
#include <vector>

#include "core/CBoundingBox.h"
#include "core/Matrix4.h"
#include "core/Vec3.h"
#include "physics/CollisionPlane.h"

struct ShapeSphere {
  Vec3 localCentre;  // engine units, body frame, already shifted by the centre offset
  float radius = 0.0f;
  Vec3 worldCentre;
  Vec3 previousWorldCentre;
};

struct CollisionShape {
  float radius = 0.0f;
  float radiusCopy = 0.0f;
  CBoundingBox localBox;  // engine units
  CBoundingBox worldBox;  // engine units
  Vec3 previousPosition;
  float volume = 0.0f;
  std::vector<ShapeSphere> spheres;
  Vec3 position;
  Matrix4 previousWorldMatrix;
};
