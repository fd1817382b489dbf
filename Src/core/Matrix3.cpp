/*
 * Builds and combines 3 x 3 transforms. RotationY, RotationAxis and FromQuaternion fill a
 * temporary Matrix4 and copy its upper-left part, so both classes share one set of formulas and
 * signs. The in-place turns go through TurnRows instead.
 */
#include "core/Matrix3.h"

#include <cmath>

#include "core/Matrix4.h"
#include "core/MatrixRows.h"

// With s = 0 this is the zero matrix, from which operator*= starts its sums.
Matrix3::Matrix3(float s) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = r == c ? s : 0.0f;
}

Matrix3& Matrix3::FromMatrix4(const Matrix4& m4) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = m4.m[r][c];
  return *this;
}

Matrix3& Matrix3::RotationY(float angle) { return FromMatrix4(Matrix4().RotationY(angle)); }

// The cells must match Matrix4::RotationY, for callers that already have the sine and cosine.
Matrix3& Matrix3::RotationYSinCos(float s, float c) {
  *this = Matrix3(1.0f);
  m[0][0] = c;
  m[0][2] = -s;
  m[2][0] = s;
  m[2][2] = c;
  return *this;
}

Matrix3& Matrix3::RotationAxis(const Vec3& axis, float angle) {
  return FromMatrix4(Matrix4().RotationAxis(axis, angle));
}

Matrix3& Matrix3::FromQuaternion(const Quaternion& q) { return FromMatrix4(Matrix4().FromQuaternion(q)); }

void Matrix3::ScaleRow1(float s) {
  for (float& cell : m[1]) cell *= s;
}

float Matrix3::Determinant() const {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Matrix3& Matrix3::operator*=(const Matrix3& other) {
  // Summed apart from both operands, since other may be this matrix and its cells are read until
  // the last sum.
  Matrix3 product(0.0f);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) product.m[r][c] += m[r][k] * other.m[k][c];
  return *this = product;
}

void Matrix3::RotateX(float angle) { RotateXSinCos(std::sin(angle), std::cos(angle)); }
void Matrix3::RotateY(float angle) { RotateYSinCos(std::sin(angle), std::cos(angle)); }
void Matrix3::RotateZ(float angle) { RotateZSinCos(std::sin(angle), std::cos(angle)); }
void Matrix3::RotateXSinCos(float s, float c) { TurnRows(m, 1, 2, s, c); }
void Matrix3::RotateYSinCos(float s, float c) { TurnRows(m, 2, 0, s, c); }
// With s = 1 and c = 0 the identity's row 0 becomes (0, -1, 0) and row 1 becomes (1, 0, 0), where
// the builder's row 0 would be (0, 1, 0).
void Matrix3::RotateZSinCos(float s, float c) { TurnRows(m, 0, 1, s, c); }
