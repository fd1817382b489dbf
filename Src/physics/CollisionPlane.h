#pragma once
// A plane of a convex solid: normal n pointing into the solid; n . p - d > 0 inside.
#include "core/Vec3.h"

struct Matrix4;

struct CollisionPlane {
  Vec3 n;
  float d;

  float Side(const Vec3& p) const { return Vec3Dot(n, p) - d; }
  // The normal through the matrix's rotation, normalised; a point of the plane through the whole
  // matrix.
  CollisionPlane Transformed(const Matrix4& matrix) const;
};
