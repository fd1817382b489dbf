/*
 * Works out perpendiculars and row-vector products with matrices. The free functions wrap the
 * members and return their out pointer.
 */
#include "core/Vec3.h"

#include <cmath>

#include "core/Matrix3.h"
#include "core/Matrix4.h"

Vec3 Vec3::Perpendicular() const {
  float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  // The axis of the smallest component is never parallel to a nonzero vector: (0, 5, 1) takes x,
  // and the cross product is (0, 1, -5). A zero vector ends as "up".
  Vec3 axis = (ax <= ay && ax <= az) ? Vec3(1, 0, 0) : (ay <= az) ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
  Vec3 result;
  Vec3Cross(&result, *this, axis);
  return result.Normalized();
}

Vec3 Vec3::TransformMatrix3(const Matrix3& m) const {
  return Vec3(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0], x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1],
              x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2]);
}

Vec3 Vec3::TransformCoord(const Matrix4& m) const {
  float cells[4];
  for (int c = 0; c < 4; ++c) cells[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
  Vec3 result(cells[0], cells[1], cells[2]);
  if (cells[3] != 1.0f) result *= 1.0f / cells[3];
  return result;
}

Vec3* Vec3TransformMatrix3(Vec3* out, const Vec3& v, const Matrix3& m) {
  *out = v.TransformMatrix3(m);
  return out;
}

// The result is complete before the store, so out may be v itself.
Vec3* Vec3TransformCoord(Vec3* out, const Vec3& v, const Matrix4& m) {
  *out = v.TransformCoord(m);
  return out;
}

Vec3* Vec3TransformCoordMV(Vec3* out, const Matrix4& m, const Vec3& v) { return Vec3TransformCoord(out, v, m); }
