#pragma once
// The engine's axis-aligned box: a minimum and a maximum corner. Users clear it or set it.
#include "core/Vec3.h"

struct Matrix4;

struct CBoundingBox {
  Vec3 min;
  Vec3 max;

  void Set(const Vec3& minimum, const Vec3& maximum) {
    min = minimum;
    max = maximum;
  }
  void Clear() { min = max = Vec3(); }
  // Bottom ring (at min.y), then top ring, each in the order (min.x, min.z), (max.x, min.z),
  // (max.x, max.z), (min.x, max.z).
  void GetCorners(Vec3 corners[8]) const;
  void Expand(const CBoundingBox& other);
  // This box becomes the box of the eight corners of box transformed by the matrix.
  CBoundingBox& Transform(const CBoundingBox& box, const Matrix4& matrix);
  // The same for a matrix that keeps w at 1; false, with this box untouched, for any other.
  bool TransformAffine(const CBoundingBox& box, const Matrix4& matrix);
  // Unbounded ray; an origin inside the box is the hit.
  bool IntersectRay(const Vec3& origin, const Vec3& direction, Vec3& hit) const;
  // Touching boxes overlap. The physics step asks it of every pair of bodies.
  bool Overlaps(const Vec3& otherMin, const Vec3& otherMax) const {
    return !(min.x > otherMax.x || max.x < otherMin.x || min.y > otherMax.y || max.y < otherMin.y ||
             min.z > otherMax.z || max.z < otherMin.z);
  }
};
