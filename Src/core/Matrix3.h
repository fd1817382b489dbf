#pragma once
// A 3 x 3 rotation or linear transform, row-major, applied to row vectors (v x M).
#include "core/Vec3.h"

struct Matrix4;
struct Quaternion;

struct Matrix3 {
  float m[3][3];

  Matrix3() : Matrix3(1.0f) {}
  // s on the diagonal.
  explicit Matrix3(float s);
  Matrix3(const Matrix3&) = default;
  Matrix3& operator=(const Matrix3&) = default;

  // The upper-left 3 x 3 of a 4 x 4 matrix.
  Matrix3& FromMatrix4(const Matrix4& m4);

  // The builders overwrite the whole matrix, as their Matrix4 counterparts do.
  Matrix3& RotationY(float angle);
  Matrix3& RotationYSinCos(float s, float c);
  // The axis is used as given: callers pass it normalised.
  Matrix3& RotationAxis(const Vec3& axis, float angle);
  // Scaled by 2 / |q|^2, so a quaternion of any length gives a pure rotation.
  Matrix3& FromQuaternion(const Quaternion& q);

  Vec3 GetColumn0() const { return Vec3(m[0][0], m[1][0], m[2][0]); }
  Vec3 GetColumn1() const { return Vec3(m[0][1], m[1][1], m[2][1]); }
  Vec3 GetColumn2() const { return Vec3(m[0][2], m[1][2], m[2][2]); }
  void ScaleRow1(float s);

  float Determinant() const;

  // this = this x M; safe when M is this matrix.
  Matrix3& operator*=(const Matrix3& other);

  // The in-place rotations turn the rows the opposite way of the builders: M <- R(-angle) x M.
  void RotateX(float angle);
  void RotateY(float angle);
  void RotateZ(float angle);
  void RotateXSinCos(float s, float c);
  void RotateYSinCos(float s, float c);
  void RotateZSinCos(float s, float c);
};
