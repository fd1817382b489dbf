#pragma once
// Rigid and scaling placements of model parts and bones: a 3 x 4 matrix acting on column
// vectors (x' = m[0][0] x + m[0][1] y + m[0][2] z + m[0][3]), the form the animation files keep.
#include "core/MathHelpers.h"
#include "core/Vec3.h"

namespace contentgen {

struct Affine {
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  static Affine Translation(const Vec3& offset);
  static Affine Scaling(const Vec3& factors);
  // Right-handed about each axis: RotationY(a) turns +z toward +x.
  static Affine RotationX(float angle);
  static Affine RotationY(float angle);
  static Affine RotationZ(float angle);
  // Rotation about an axis through `pivot`.
  static Affine RotationAbout(const Vec3& pivot, const Affine& rotation);
  // The rotation that takes +y onto `direction` (any length), turning as little as possible.
  static Affine AlignY(const Vec3& direction);

  Affine operator*(const Affine& right) const;  // right applies first
  Vec3 Point(const Vec3& p) const;
  Vec3 Direction(const Vec3& d) const;
  // A surface normal under this placement (the inverse transpose), unit length.
  Vec3 Normal(const Vec3& n) const;
  Vec3 Origin() const { return Vec3(m[0][3], m[1][3], m[2][3]); }
};

}  // namespace contentgen
