/*
 * Checks the vector arithmetic against results worked out by hand, with tolerances where rounding
 * matters. The edge cases are vectors too short to have a direction, outputs that are also inputs,
 * and transforms with and without a perspective divide.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "core/Vec3.h"

TEST(Vec3, NormalizeGivesUpForVectorsWithoutDirection) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 1, 0}},
      {{1e-11f, 0, 0}, {0, 1, 0}},
      {{3, 0, -4}, {0.6f, 0, -0.8f}},
  };
  for (const Case& c : cases) {
    Vec3 v = c.in;
    v.Normalize();
    ExpectNear(v, c.out);
    ExpectNear(c.in.Normalized(), c.out);
  }
}

// Unlike Normalize, this scales even a length of 1e-11 up to 1, and it returns the length from
// before.
TEST(Vec3, NormalizeLengthLeavesOnlyTheZeroVector) {
  Vec3 zero;
  EXPECT_EQ(zero.NormalizeLength(), 0.0f);
  EXPECT_EQ(zero, Vec3());

  Vec3 tiny(1e-11f, 0, 0);
  EXPECT_FLOAT_EQ(tiny.NormalizeLength(), 1e-11f);
  ExpectNear(tiny, Vec3(1, 0, 0));

  Vec3 v(0, 3, 4);
  EXPECT_FLOAT_EQ(v.NormalizeLength(), 5.0f);
  ExpectNear(v, Vec3(0, 0.6f, 0.8f));
}

TEST(Vec3, FreeFunctionsMayWriteOverTheirInputs) {
  Vec3 a(1, 2, 3), b(-2, 0.5f, 4);
  Vec3 v = a;
  // The output is also the first operand. Storing x = 6.5 too early would make y come out as -32
  // instead of -10.
  Vec3Cross(&v, v, b);
  ExpectNear(v, Vec3(2 * 4 - 3 * 0.5f, 3 * -2 - 1 * 4, 1 * 0.5f - 2 * -2));
  v = a;
  Vec3Lerp(&v, v, b, 0.25f);
  ExpectNear(v, Vec3(0.25f, 1.625f, 3.25f));
  Vec3Modulate(&v, a, b);
  ExpectNear(v, Vec3(-2, 1, 12));
  Vec3Subtract(&v, a, b);
  ExpectNear(v, Vec3(3, 1.5f, -1));
}

TEST(Vec3, PerpendicularIsAUnitVectorAtRightAngles) {
  // The axes are included because a helper axis parallel to the input would give a zero cross
  // product.
  for (Vec3 v : {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, -2), Vec3(1, 2, 3), Vec3(-5, 0.1f, 4), Vec3(1, 1, 1)}) {
    Vec3 p = v.Perpendicular();
    EXPECT_NEAR(p.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(Vec3Dot(p, v), 0.0f, 1e-5f);
  }
}

TEST(Vec3, TransformCoordDividesOnlyWhenWIsNotOne) {
  Vec3 p(1, 2, 3);
  Matrix4 affine;
  affine.RotationZ(0.5f);
  affine.SetTranslation(Vec3(10, 20, 30));
  // An affine matrix leaves w at 1, so the result is just the rotation plus the translation.
  Vec3 rotated = p.TransformMatrix3(Matrix3().FromMatrix4(affine));
  ExpectNear(p.TransformCoord(affine), rotated + Vec3(10, 20, 30));

  Matrix4 projective;
  projective.m[2][3] = 1.0f;  // w = z + 1 = 4
  ExpectNear(p.TransformCoord(projective), Vec3(0.25f, 0.5f, 0.75f));
  Vec3 out;
  ExpectNear(*Vec3TransformCoordMV(&out, projective, p), Vec3(0.25f, 0.5f, 0.75f));
}
