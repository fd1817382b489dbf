/*
 * Builds, combines and inverts the 4 x 4 transforms. The builders start from SetIdentity and then
 * set only the cells that differ, so nothing of the old matrix remains. Products go through
 * Matrix4Multiply, which allows its output to be an operand; Invert works from cofactors, each the
 * signed determinant of a Matrix3 minor.
 */
#include "core/Matrix4.h"

#include <cmath>
#include <cstring>

#include "core/MatrixRows.h"
#include "core/Quaternion.h"

Matrix4::Matrix4(float s) { SetIdentity(s); }

Matrix4::Matrix4(const float* cells) { std::memcpy(m, cells, sizeof m); }

Matrix4& Matrix4::SetIdentity(float s) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = 0.0f;
  m[0][0] = m[1][1] = m[2][2] = s;
  // Stays 1 whatever s is, so Matrix4(0.0f) is not the zero matrix.
  m[3][3] = 1.0f;
  return *this;
}

// Angles are in radians. A quarter turn gives row 1 = (0, 0, 1): the y axis goes to z.
Matrix4& Matrix4::RotationX(float angle) {
  float s = std::sin(angle), c = std::cos(angle);
  SetIdentity();
  m[1][1] = c;
  m[1][2] = s;
  m[2][1] = -s;
  m[2][2] = c;
  return *this;
}

// The minus sign sits in row 0 here, unlike in the X and Z builders, because the turn runs from z
// to x: a quarter turn takes z to x, and x to -z.
Matrix4& Matrix4::RotationY(float angle) {
  float s = std::sin(angle), c = std::cos(angle);
  SetIdentity();
  m[0][0] = c;
  m[0][2] = -s;
  m[2][0] = s;
  m[2][2] = c;
  return *this;
}

Matrix4& Matrix4::RotationZ(float angle) {
  float s = std::sin(angle), c = std::cos(angle);
  SetIdentity();
  m[0][0] = c;
  m[0][1] = s;
  m[1][0] = -s;
  m[1][1] = c;
  return *this;
}

Matrix4& Matrix4::RotationAxis(const Vec3& axis, float angle) {
  float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
  float x = axis.x, y = axis.y, z = axis.z;
  SetIdentity();
  // The same as t * x * x + c. For the axis (0, 0, 1) the nine cells become those of RotationZ.
  m[0][0] = x * x + c * (1.0f - x * x);
  m[0][1] = t * x * y + s * z;
  m[0][2] = t * x * z - s * y;
  m[1][0] = t * x * y - s * z;
  m[1][1] = y * y + c * (1.0f - y * y);
  m[1][2] = t * y * z + s * x;
  m[2][0] = t * x * z + s * y;
  m[2][1] = t * y * z - s * x;
  m[2][2] = z * z + c * (1.0f - z * z);
  return *this;
}

Matrix4& Matrix4::FromQuaternion(const Quaternion& q) {
  // Dividing by the squared length removes the scale of q. For (0, 0, 1, 1) e is 1, which gives
  // m00 = 0, m01 = 1 and m10 = -1: a quarter turn about z.
  float e = 2.0f / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  SetIdentity();
  m[0][0] = 1.0f - e * (q.y * q.y + q.z * q.z);
  m[0][1] = e * (q.x * q.y + q.w * q.z);
  m[0][2] = e * (q.x * q.z - q.w * q.y);
  m[1][0] = e * (q.x * q.y - q.w * q.z);
  m[1][1] = 1.0f - e * (q.x * q.x + q.z * q.z);
  m[1][2] = e * (q.y * q.z + q.w * q.x);
  m[2][0] = e * (q.x * q.z + q.w * q.y);
  m[2][1] = e * (q.y * q.z - q.w * q.x);
  m[2][2] = 1.0f - e * (q.x * q.x + q.y * q.y);
  return *this;
}

// The upper part is the identity minus twice the product of n with itself, so n must have length
// 1. With p = (0, 5, 0) and n = (0, 1, 0), m11 is -1 and m31 is 10: a point at y = 3 lands at 7.
Matrix4& Matrix4::Reflection(const Vec3& p, const Vec3& n) {
  const float normal[3] = {n.x, n.y, n.z};
  const float point[3] = {p.x, p.y, p.z};
  SetIdentity();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] -= 2.0f * normal[r] * normal[c];
    m[3][r] = 2.0f * point[r] * normal[r];
  }
  return *this;
}

Matrix4& Matrix4::Translation(float x, float y, float z) {
  SetIdentity();
  SetTranslation(Vec3(x, y, z));
  return *this;
}

Matrix4& Matrix4::Scaling(float x, float y, float z) {
  SetIdentity();
  m[0][0] = x;
  m[1][1] = y;
  m[2][2] = z;
  return *this;
}

Matrix4& Matrix4::Placement(const Vec3& position, const Vec3& scale, const Quaternion& rotation) {
  Matrix4 turn, translation;
  turn.FromQuaternion(rotation);
  translation.Translation(position);
  // Overwrites this matrix, so it must come before the two products. Row vectors meet the leftmost
  // factor first: scale, then turn, then move.
  Scaling(scale);
  *this *= turn;
  *this *= translation;
  return *this;
}

void Matrix4::SetTranslation(const Vec3& v) {
  m[3][0] = v.x;
  m[3][1] = v.y;
  m[3][2] = v.z;
}

void Matrix4::SetColumn(int column, const Vec3& v) {
  m[0][column] = v.x;
  m[1][column] = v.y;
  m[2][column] = v.z;
}

void Matrix4::ScaleRow(int row, float s) {
  for (float& cell : m[row]) cell *= s;
}

Vec3 Matrix4::GetScale() const { return Vec3(GetColumn0().Length(), GetColumn1().Length(), GetColumn2().Length()); }

// Each column keeps its direction and takes the new length; a negative factor also flips it. Row 3
// and column 3 stay as they are.
void Matrix4::SetScale(const Vec3& v) {
  SetColumn0(GetColumn0().Normalized() * v.x);
  SetColumn1(GetColumn1().Normalized() * v.y);
  SetColumn2(GetColumn2().Normalized() * v.z);
}

// The target indices advance only past cells that are kept. With i = 1 and j = 2, cell (2, 3)
// lands in (1, 2).
Matrix3 Matrix4::GetMinor(int i, int j) const {
  Matrix3 minor;
  for (int r = 0, mr = 0; r < 4; ++r) {
    if (r == i) continue;
    for (int c = 0, mc = 0; c < 4; ++c) {
      if (c == j) continue;
      minor.m[mr][mc++] = m[r][c];
    }
    ++mr;
  }
  return minor;
}

namespace {
float cofactor(const Matrix4& matrix, int i, int j) {
  float minor = matrix.GetMinor(i, j).Determinant();
  return (i + j) % 2 ? -minor : minor;
}
}  // namespace

float Matrix4::Determinant() const {
  float det = 0.0f;
  // Expansion along row 0.
  for (int j = 0; j < 4; ++j) det += m[0][j] * cofactor(*this, 0, j);
  return det;
}

void Matrix4::Invert() {
  float det = Determinant();
  // The limit is absolute, so small scales fall under it: a uniform scale of 0.07 has a
  // determinant of 0.000343 and is left alone, one of 0.08 has 0.000512 and is inverted. The
  // caller gets no sign of which happened.
  if (std::fabs(det) < 0.0005f) return;
  Matrix4 inverse;
  // The indices are swapped on the left because the inverse is the transposed cofactor matrix over
  // the determinant. It is gathered apart, as each cofactor still reads the old cells.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) inverse.m[j][i] = cofactor(*this, i, j) / det;
  *this = inverse;
}

void Matrix4::InvertAffineColumnMajor() {
  // The squared length of row 0, which is the squared uniform scale. Transposing and dividing by
  // it inverts turn and scale at once: at scale 2, d is 4 and a diagonal 2 becomes 0.5.
  float d = m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2];
  if (d == 0.0f) return;
  Matrix4 inverse;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) inverse.m[r][c] = m[c][r] / d;
  // The new translation is the old one taken through the inverted upper part and negated: at scale
  // 2, an x of 6 becomes -3. Row 3 keeps the identity's (0, 0, 0, 1).
  for (int r = 0; r < 3; ++r) {
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) sum += inverse.m[r][k] * m[k][3];
    inverse.m[r][3] = -sum;
  }
  *this = inverse;
}

Matrix4& Matrix4::operator*=(const Matrix4& other) { return *Matrix4Multiply(this, *this, other); }

void Matrix4::RotateX(float angle) { RotateXSinCos(std::sin(angle), std::cos(angle)); }
void Matrix4::RotateY(float angle) { RotateYSinCos(std::sin(angle), std::cos(angle)); }
void Matrix4::RotateZ(float angle) { RotateZSinCos(std::sin(angle), std::cos(angle)); }
// These turn whole rows, column 3 included, but never touch row 3: the translation stays, and the
// turn acts before the rest of the transform.
void Matrix4::RotateXSinCos(float s, float c) { TurnRows(m, 1, 2, s, c); }
void Matrix4::RotateYSinCos(float s, float c) { TurnRows(m, 2, 0, s, c); }
void Matrix4::RotateZSinCos(float s, float c) { TurnRows(m, 0, 1, s, c); }

Matrix4* Matrix4Multiply(Matrix4* out, const Matrix4& a, const Matrix4& b) {
  Matrix4 product(0.0f);
  // The constructor leaves a 1 here, which would be added to the sum for this cell.
  product.m[3][3] = 0.0f;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) product.m[r][c] += a.m[r][k] * b.m[k][c];
  *out = product;
  return out;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 product;
  Matrix4Multiply(&product, a, b);
  return product;
}
