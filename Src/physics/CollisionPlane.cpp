/*
 * Moves a plane into another frame by way of its normal and one of its points.
 */
#include "physics/CollisionPlane.h"

#include "core/Matrix3.h"
#include "core/Matrix4.h"

CollisionPlane CollisionPlane::Transformed(const Matrix4& matrix) const {
  Matrix3 rotation;
  rotation.FromMatrix4(matrix);
  CollisionPlane moved;
  moved.n = n.TransformMatrix3(rotation).Normalized();
  // For a unit n, n * d lies on the plane.
  moved.d = Vec3Dot((n * d).TransformCoord(matrix), moved.n);
  return moved;
}
