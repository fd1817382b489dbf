/*
 * Pins down the conventions of Matrix4 and Matrix3: row vectors, the direction of rotations, the
 * order of products and which cells each setter touches. Most tests build the same matrix in two
 * ways, or apply it to a point with a known image, and compare within a small tolerance. Where a
 * matrix must be left untouched, the tolerance is zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "MathTestUtil.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"

namespace {
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
}

// The builders follow the left-handed row-vector convention of the renderer.
TEST(Matrix4, BuildersTurnTheAxesLikeTheRenderer) {
  struct Case {
    Matrix4 m;
    Vec3 in, out;
  } cases[] = {
      {Matrix4().RotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
      {Matrix4().RotationY(kHalfPi), {1, 0, 0}, {0, 0, -1}},
      {Matrix4().RotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
      {Matrix4().Translation(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
      {Matrix4().Scaling(Vec3(2, 3, 4)), {1, 1, 1}, {2, 3, 4}},
  };
  // A positive quarter turn takes y to z about the x axis, x to -z about the y axis and x to y
  // about the z axis.
  for (const Case& c : cases) ExpectNear(c.in.TransformCoord(c.m), c.out);
}

TEST(Matrix4, AxisAndQuaternionBuildersAgreeWithTheAxisBuilders) {
  for (float a : {0.3f, -1.2f, 2.5f}) {
    // A quaternion holds the sine and cosine of half the angle, with the cosine as its last
    // component.
    float s = std::sin(a / 2), c = std::cos(a / 2);
    EXPECT_TRUE(MatricesNear(Matrix4().RotationAxis(Vec3(1, 0, 0), a), Matrix4().RotationX(a)));
    EXPECT_TRUE(MatricesNear(Matrix4().RotationAxis(Vec3(0, 1, 0), a), Matrix4().RotationY(a)));
    EXPECT_TRUE(MatricesNear(Matrix4().RotationAxis(Vec3(0, 0, 1), a), Matrix4().RotationZ(a)));
    EXPECT_TRUE(MatricesNear(Matrix4().FromQuaternion(Quaternion(s, 0, 0, c)), Matrix4().RotationX(a)));
    // A quaternion of any length gives the rotation of its normalised form.
    EXPECT_TRUE(MatricesNear(Matrix4().FromQuaternion(Quaternion(0, 3 * s, 0, 3 * c)), Matrix4().RotationY(a)));
  }
  Vec3 axis = Vec3(1, 2, -2).Normalized();
  // A rotation leaves its own axis where it is; (1, 2, -2) has length 3, so the unit axis tested
  // is (1/3, 2/3, -2/3).
  ExpectNear(axis.TransformCoord(Matrix4().RotationAxis(axis, 0.7f)), axis);
}

TEST(Matrix4, ReflectionMirrorsAboutTheWaterPlane) {
  const float h = 25.0f;
  Vec3 p(3, 40, -7);
  // The height 40 mirrored about 25 becomes 2 * 25 - 40 = 10.
  ExpectNear(p.TransformCoord(Matrix4().Reflection(Vec3(0, h, 0), Vec3(0, 1, 0))), Vec3(3, 2 * h - 40, -7));
  // With the normal turned downwards the same point goes to -40 - 50 = -90, which is a mirror at
  // -25: the normal's sign changes the result.
  ExpectNear(p.TransformCoord(Matrix4().Reflection(Vec3(0, h, 0), Vec3(0, -1, 0))), Vec3(3, -40 - 2 * h, -7));
}

TEST(Matrix4, InPlaceRotationsPremultiplyTheOppositeBuilder) {
  const Matrix4 m = SampleMatrix();
  const float a = 0.6f;
  Matrix4 x = m, y = m, z = m;
  x.RotateX(a);
  y.RotateY(a);
  z.RotateZ(a);
  // RotateX(a) equals RotationX(-a) multiplied on the left, so replacing one form by the other
  // means negating the angle.
  EXPECT_TRUE(MatricesNear(x, Matrix4().RotationX(-a) * m));
  EXPECT_TRUE(MatricesNear(y, Matrix4().RotationY(-a) * m));
  EXPECT_TRUE(MatricesNear(z, Matrix4().RotationZ(-a) * m));

  Matrix4 identity;
  identity.RotateX(a);
  EXPECT_TRUE(MatricesNear(identity, Matrix4().RotationX(-a)));
}

TEST(Matrix4, InvertLeavesNearlySingularMatricesAlone) {
  Matrix4 m = SampleMatrix();
  Matrix4 inverse = m;
  inverse.Invert();
  EXPECT_TRUE(MatricesNear(m * inverse, Matrix4()));
  EXPECT_TRUE(MatricesNear(inverse * m, Matrix4()));

  Matrix4 doubled = Matrix4().Scaling(2, 2, 2);
  doubled.Invert();
  EXPECT_TRUE(MatricesNear(doubled, Matrix4().Scaling(0.5f, 0.5f, 0.5f)));

  Matrix4 flat = Matrix4().Scaling(0.02f, 0.2f, 0.1f);  // determinant 0.0004
  // A cell below the diagonal leaves the determinant at 0.02 * 0.2 * 0.1 = 0.0004, and gives the
  // matrix a translation that must survive too.
  flat.m[3][0] = 7.0f;
  EXPECT_NEAR(flat.Determinant(), 0.0004f, 1e-7f);
  Matrix4 before = flat;
  flat.Invert();
  // The determinant is too small for Invert, which must then leave each cell exactly as it was.
  EXPECT_TRUE(MatricesNear(flat, before, 0.0f));
}

TEST(Matrix4, DeterminantExpandsByMinors) {
  Matrix4 m = SampleMatrix();
  // The minor leaves out row 1 and column 2; its cells are plain copies, so they are compared
  // without tolerance.
  Matrix3 minor = m.GetMinor(1, 2);
  const float expected[3][3] = {{0.8f, 0.3f, 0.1f}, {0.6f, -0.7f, 0.2f}, {5.0f, -3.0f, 1.0f}};
  EXPECT_TRUE(CellsNear(minor.m, expected, 0.0f));
  // The rotation has determinant 1, so the scale alone gives 2 * 3 * 4 = 24.
  EXPECT_NEAR((Matrix4().Scaling(2, 3, 4) * Matrix4().RotationY(1.0f)).Determinant(), 24.0f, 1e-4f);
  // det(A B) = det A det B on a matrix with a projective column.
  Matrix4 b = Matrix4().RotationAxis(Vec3(0, 0.6f, 0.8f), 0.4f) * Matrix4().Scaling(1, 2, 0.5f);
  EXPECT_NEAR((m * b).Determinant(), m.Determinant() * b.Determinant(), 1e-4f);
}

TEST(Matrix4, InvertAffineColumnMajorInvertsTheColumnVectorForm) {
  // Column-vector form: the transpose of a rotation with uniform scale 2, translation in column 3.
  Matrix4 rowForm = Matrix4().RotationAxis(Vec3(0.6f, 0, 0.8f), 1.1f) * Matrix4().Scaling(2, 2, 2);
  Matrix4 m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = rowForm.m[c][r];
  m.m[0][3] = 4.0f;
  m.m[1][3] = -1.0f;
  m.m[2][3] = 9.0f;
  m.m[3][1] = 5.0f;  // row 3 is not read and comes back as (0, 0, 0, 1)
  Matrix4 inverse = m;
  inverse.InvertAffineColumnMajor();
  // The inverse was computed as if row 3 were (0, 0, 0, 1), so the stray cell has to be cleared
  // before the product can be the identity.
  m.m[3][1] = 0.0f;
  EXPECT_TRUE(MatricesNear(inverse * m, Matrix4()));

  // A zero scale leaves nothing to invert; the matrix, including the translation set next, must
  // come back unchanged.
  Matrix4 degenerate = Matrix4().Scaling(0, 1, 1);
  degenerate.m[0][3] = 3.0f;
  Matrix4 before = degenerate;
  degenerate.InvertAffineColumnMajor();
  EXPECT_TRUE(MatricesNear(degenerate, before, 0.0f));
}

TEST(Matrix4, MultiplyMayWriteOverAnOperand) {
  Matrix4 a = SampleMatrix(), b = Matrix4().RotationZ(0.3f);
  Matrix4 expected = a * b;
  Matrix4 out = a;
  // The output is also the left operand here and the right one below, so cells written early must
  // not feed into the later ones.
  Matrix4Multiply(&out, out, b);
  EXPECT_TRUE(MatricesNear(out, expected));
  out = b;
  Matrix4Multiply(&out, a, out);
  EXPECT_TRUE(MatricesNear(out, expected));
  out = a;
  out *= b;
  EXPECT_TRUE(MatricesNear(out, expected));
  // Row vectors: the left factor acts first.
  Vec3 p(1, 0, 0);
  Matrix4 moveThenTurn = Matrix4().Translation(1, 0, 0) * Matrix4().RotationZ(kHalfPi);
  // The point first moves to (2, 0, 0) and then turns to (0, 2, 0); turning first would give (1,
  // 1, 0).
  ExpectNear(p.TransformCoord(moveThenTurn), Vec3(0, 2, 0));
}

TEST(Matrix4, ScaleIsTheLengthOfTheColumns) {
  // A scale multiplied on the right stretches the columns, so column 0 has length 2, column 1
  // length 3 and column 2 length 4.
  Matrix4 m = Matrix4().RotationY(0.8f) * Matrix4().Scaling(2, 3, 4);
  m.SetTranslation(Vec3(1, 2, 3));
  ExpectNear(m.GetScale(), Vec3(2, 3, 4));
  m.SetScale(Vec3(1, 1, 1));
  // SetScale must bring the columns back to unit length without disturbing the rotation or the
  // translation in row 3.
  Matrix4 expected = Matrix4().RotationY(0.8f);
  expected.SetTranslation(Vec3(1, 2, 3));
  EXPECT_TRUE(MatricesNear(m, expected));
  ExpectNear(m.GetTranslation(), Vec3(1, 2, 3));

  m.SetColumn1(Vec3(7, 8, 9));
  ExpectNear(m.GetColumn1(), Vec3(7, 8, 9));
  // Setting a column writes its upper three cells; the fourth is the y translation and keeps its
  // 2.
  EXPECT_EQ(m.m[3][1], 2.0f);
  m.ScaleRow2(2.0f);
  // Row 2 of column 1 held the 9 set above, and doubling the row makes it 18.
  EXPECT_FLOAT_EQ(m.m[2][1], 18.0f);
}

TEST(Matrix3, MatchesTheUpperPartOfMatrix4) {
  const float a = 0.9f;
  Vec3 axis = Vec3(1, -1, 2).Normalized();
  // Not of unit length, so both classes must treat an unnormalised quaternion alike.
  Quaternion q(0.1f, 0.7f, -0.2f, 0.5f);
  EXPECT_TRUE(MatricesNear(Matrix3().RotationY(a), Matrix3().FromMatrix4(Matrix4().RotationY(a))));
  EXPECT_TRUE(MatricesNear(Matrix3().RotationYSinCos(std::sin(a), std::cos(a)), Matrix3().RotationY(a)));
  EXPECT_TRUE(MatricesNear(Matrix3().RotationAxis(axis, a), Matrix3().FromMatrix4(Matrix4().RotationAxis(axis, a))));
  EXPECT_TRUE(MatricesNear(Matrix3().FromQuaternion(q), Matrix3().FromMatrix4(Matrix4().FromQuaternion(q))));

  Matrix3 m = Matrix3().FromMatrix4(SampleMatrix());
  Matrix3 turned = m;
  turned.RotateY(a);
  // As with Matrix4, the in-place turn equals the builder with the opposite angle, multiplied on
  // the left.
  Matrix3 expected = Matrix3().RotationY(-a);
  expected *= m;
  EXPECT_TRUE(MatricesNear(turned, expected));
}

TEST(Matrix3, SelfMultiplySquaresTheMatrix) {
  Matrix3 m = Matrix3().RotationAxis(Vec3(0, 0.6f, 0.8f), 0.5f);
  // Both operands are the matrix being written; a turn of 0.5 applied twice must give a turn of
  // 1.0 about the same axis.
  m *= m;
  EXPECT_TRUE(MatricesNear(m, Matrix3().RotationAxis(Vec3(0, 0.6f, 0.8f), 1.0f)));
}
