#pragma once
// The engine's 4 x 4 matrix: row-major m[row][column], applied to row vectors ((x, y, z, 1) x M)
// with the translation in row 3, as the renderer's fixed-function pipeline expects. The builders
// give the same matrices as the renderer's utility library.
#include "core/Matrix3.h"
#include "core/Vec3.h"

struct Quaternion;

struct Matrix4 {
  float m[4][4];

  Matrix4() : Matrix4(1.0f) {}
  // s on m00, m11, m22; 1 on m33.
  explicit Matrix4(float s);
  // 16 floats, row by row.
  explicit Matrix4(const float* cells);
  Matrix4(const Matrix4&) = default;
  Matrix4& operator=(const Matrix4&) = default;

  Matrix4& SetIdentity(float s = 1.0f);

  // Builders: each overwrites the whole matrix.
  Matrix4& RotationX(float angle);
  Matrix4& RotationY(float angle);
  Matrix4& RotationZ(float angle);
  // The axis is used as given: callers pass it normalised.
  Matrix4& RotationAxis(const Vec3& axis, float angle);
  // Scaled by 2 / |q|^2, so a quaternion of any length gives a pure rotation.
  Matrix4& FromQuaternion(const Quaternion& q);
  // Mirror in the plane through p with normal n. The translation row is (2 px nx, 2 py ny,
  // 2 pz nz), exact for axis-aligned normals, which is all the water passes.
  Matrix4& Reflection(const Vec3& p, const Vec3& n);
  Matrix4& Translation(const Vec3& v) { return Translation(v.x, v.y, v.z); }
  Matrix4& Translation(float x, float y, float z);
  Matrix4& Scaling(const Vec3& v) { return Scaling(v.x, v.y, v.z); }
  Matrix4& Scaling(float x, float y, float z);
  // Scaling(scale) x rotation x Translation(position): how objects are placed.
  Matrix4& Placement(const Vec3& position, const Vec3& scale, const Quaternion& rotation);

  Vec3 GetTranslation() const { return Vec3(m[3][0], m[3][1], m[3][2]); }
  void SetTranslation(const Vec3& v);
  // Cells 0-2 of a column (m0k, m1k, m2k).
  Vec3 GetColumn0() const { return Vec3(m[0][0], m[1][0], m[2][0]); }
  Vec3 GetColumn1() const { return Vec3(m[0][1], m[1][1], m[2][1]); }
  Vec3 GetColumn2() const { return Vec3(m[0][2], m[1][2], m[2][2]); }
  void SetColumn0(const Vec3& v) { SetColumn(0, v); }
  void SetColumn1(const Vec3& v) { SetColumn(1, v); }
  void SetColumn2(const Vec3& v) { SetColumn(2, v); }
  // Lengths of columns 0, 1 and 2 of the upper 3 x 3.
  Vec3 GetScale() const;
  // Gives columns 0, 1 and 2 of the upper 3 x 3 the lengths x, y and z.
  void SetScale(const Vec3& v);
  void ScaleRow0(float s) { ScaleRow(0, s); }
  void ScaleRow1(float s) { ScaleRow(1, s); }
  void ScaleRow2(float s) { ScaleRow(2, s); }

  float Determinant() const;
  // What is left after deleting row i and column j.
  Matrix3 GetMinor(int i, int j) const;
  // In place; a (nearly) singular matrix, |det| < 0.0005, is left as it is.
  void Invert();
  // For a matrix in column-vector form (rotation times uniform scale, translation in column 3).
  // Left as it is when row 0 of the upper 3 x 3 is zero.
  void InvertAffineColumnMajor();

  // this = this x M.
  Matrix4& operator*=(const Matrix4& other);

  // The in-place rotations turn the rows the opposite way of the builders: M <- R(-angle) x M.
  void RotateX(float angle);
  void RotateY(float angle);
  void RotateZ(float angle);
  void RotateXSinCos(float s, float c);
  void RotateYSinCos(float s, float c);
  void RotateZSinCos(float s, float c);

 private:
  void SetColumn(int column, const Vec3& v);
  void ScaleRow(int row, float s);
};

// out = a x b; out may be a or b.
Matrix4* Matrix4Multiply(Matrix4* out, const Matrix4& a, const Matrix4& b);
Matrix4 operator*(const Matrix4& a, const Matrix4& b);
