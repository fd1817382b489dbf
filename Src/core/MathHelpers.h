#pragma once
// The small math that many files need: pi in float (the engine's angles are floats, so results
// do not depend on a double rounded late), the cross product by value and a matrix's rows.
#include "core/Matrix4.h"
#include "core/Vec3.h"

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = kPi / 2.0f;

inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  Vec3 out;
  Vec3Cross(&out, a, b);
  return out;
}

// Row 0, 1 or 2 is where the matrix takes the x, y or z axis.
inline Vec3 Row(const Matrix4& m, int row) { return Vec3(m.m[row][0], m.m[row][1], m.m[row][2]); }
