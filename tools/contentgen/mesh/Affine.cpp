/*
 * Builds 3 x 4 placements and applies them to points, directions and normals. Each builder starts
 * from the identity that a default Affine holds and overwrites just the entries it needs.
 * Placements chain through operator*, with the right one acting first. Points take the offset
 * column, while directions and normals ignore it.
 */
#include "mesh/Affine.h"

#include <cmath>

#include "core/MathHelpers.h"

namespace contentgen {

Affine Affine::Translation(const Vec3& offset) {
  Affine a;
  a.m[0][3] = offset.x, a.m[1][3] = offset.y, a.m[2][3] = offset.z;
  return a;
}

Affine Affine::Scaling(const Vec3& factors) {
  Affine a;
  a.m[0][0] = factors.x, a.m[1][1] = factors.y, a.m[2][2] = factors.z;
  return a;
}

Affine Affine::RotationX(float angle) {
  Affine a;
  float c = std::cos(angle), s = std::sin(angle);
  a.m[1][1] = c, a.m[1][2] = -s, a.m[2][1] = s, a.m[2][2] = c;
  return a;
}

Affine Affine::RotationY(float angle) {
  Affine a;
  float c = std::cos(angle), s = std::sin(angle);
  a.m[0][0] = c, a.m[0][2] = s, a.m[2][0] = -s, a.m[2][2] = c;
  return a;
}

Affine Affine::RotationZ(float angle) {
  Affine a;
  float c = std::cos(angle), s = std::sin(angle);
  a.m[0][0] = c, a.m[0][1] = -s, a.m[1][0] = s, a.m[1][1] = c;
  return a;
}

Affine Affine::RotationAbout(const Vec3& pivot, const Affine& rotation) {
  // Read from the right: the pivot goes to the origin, the turn happens there, and the pivot goes
  // back to where it was.
  return Translation(pivot) * rotation * Translation(-pivot);
}

Affine Affine::AlignY(const Vec3& direction) {
  Vec3 d = direction.Normalized();
  Vec3 axis = Cross(Vec3(0, 1, 0), d);
  // Both vectors have unit length, so the cross product's length is the sine of the angle between
  // them and d.y is its cosine.
  float s = axis.Length(), c = d.y;
  // Parallel vectors leave no axis to divide by: +y needs no turn, and -y gets a half turn about
  // x.
  if (s < 1e-6f) return c > 0 ? Affine() : RotationX(kPi);
  axis = axis * (1.0f / s);
  // Rodrigues' formula.
  float t = 1 - c;
  Affine a;
  a.m[0][0] = c + axis.x * axis.x * t;
  a.m[0][1] = axis.x * axis.y * t - axis.z * s;
  a.m[0][2] = axis.x * axis.z * t + axis.y * s;
  a.m[1][0] = axis.y * axis.x * t + axis.z * s;
  a.m[1][1] = c + axis.y * axis.y * t;
  a.m[1][2] = axis.y * axis.z * t - axis.x * s;
  a.m[2][0] = axis.z * axis.x * t - axis.y * s;
  a.m[2][1] = axis.z * axis.y * t + axis.x * s;
  a.m[2][2] = c + axis.z * axis.z * t;
  return a;
}

Affine Affine::operator*(const Affine& r) const {
  Affine out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      // The unstored bottom row is 0 0 0 1, so only the last column picks up this placement's own
      // offset.
      float sum = j == 3 ? m[i][3] : 0.0f;
      for (int k = 0; k < 3; ++k) sum += m[i][k] * r.m[k][j];
      out.m[i][j] = sum;
    }
  return out;
}

Vec3 Affine::Point(const Vec3& p) const { return Direction(p) + Origin(); }

Vec3 Affine::Direction(const Vec3& d) const {
  return Vec3(m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z, m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
              m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z);
}

Vec3 Affine::Normal(const Vec3& n) const {
  // The cofactor matrix is the inverse transpose up to a positive factor for any placement
  // that does not mirror.
  Vec3 c0 = Cross(Vec3(m[0][1], m[1][1], m[2][1]), Vec3(m[0][2], m[1][2], m[2][2]));
  Vec3 c1 = Cross(Vec3(m[0][2], m[1][2], m[2][2]), Vec3(m[0][0], m[1][0], m[2][0]));
  Vec3 c2 = Cross(Vec3(m[0][0], m[1][0], m[2][0]), Vec3(m[0][1], m[1][1], m[2][1]));
  // Scaling by (2, 1, 1) gives c0 = (1, 0, 0) and c1 = (0, 2, 0), so a normal along (1, 1, 0)
  // turns to (1, 2, 0), away from the stretched axis.
  return (c0 * n.x + c1 * n.y + c2 * n.z).Normalized();
}

}  // namespace contentgen
