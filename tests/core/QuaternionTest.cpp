/*
 * Checks quaternion conversion from and to matrices, spherical interpolation and component
 * arithmetic. Conversions are compared either exactly or up to sign, because a quaternion and its
 * negation describe the same rotation. The matrix builders supply the reference rotations, and the
 * expected quaternions come from the half-angle formula: the axis times sin(angle/2), with
 * cos(angle/2) as w.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "MathTestUtil.h"
#include "core/Quaternion.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// q and -q are one rotation.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
  // For unit quaternions the dot product is 1 when they are equal and -1 when they are opposite,
  // so its absolute value accepts both.
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

void ExpectNear(const Quaternion& a, const Quaternion& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
  EXPECT_NEAR(a.w, b.w, 1e-5f);
}
}  // namespace

// A half turn has a matrix trace of -1 and w = 0, so dividing by w is impossible and the
// conversion must start from the largest diagonal element.
TEST(Quaternion, HalfTurnsTakeTheLargestDiagonalBranch) {
  struct Case {
    Matrix4 m;
    Quaternion q;
  } cases[] = {
      {Matrix4().RotationX(kPi), {1, 0, 0, 0}},
      {Matrix4().RotationY(kPi), {0, 1, 0, 0}},
      {Matrix4().RotationZ(kPi), {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    ExpectSameRotation(Quaternion().FromMatrix3(Matrix3().FromMatrix4(c.m)), c.q);
    ExpectSameRotation(Quaternion().FromMatrix4(c.m), c.q);
  }
}

TEST(Quaternion, MatrixRoundTripGivesTheRotationBack) {
  const Vec3 axes[] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 2, 3).Normalized(),
                       Vec3(-0.3f, 0.9f, 0.1f).Normalized()};
  for (const Vec3& axis : axes) {
    // 3.0 and -2.9 come close to a half turn, where w is small; 0 gives the identity.
    for (float angle : {0.0f, 0.4f, 2.0f, 3.0f, -2.9f}) {
      Matrix4 m = Matrix4().RotationAxis(axis, angle);
      Quaternion q = Quaternion().FromMatrix4(m);
      EXPECT_TRUE(MatricesNear(Matrix4().FromQuaternion(q), m)) << angle;
      Quaternion q3 = Quaternion().FromMatrix3(Matrix3().FromMatrix4(m));
      // Both conversions must agree in sign too, hence the strict comparison.
      ExpectNear(q3, q);
      // The sign convention matches the builder: the axis part points along the axis.
      Quaternion expected(axis.x * std::sin(angle / 2), axis.y * std::sin(angle / 2), axis.z * std::sin(angle / 2),
                          std::cos(angle / 2));
      ExpectSameRotation(q, expected);
    }
  }
}

TEST(Quaternion, SlerpTakesTheShortestArc) {
  Quaternion identity;
  // A quarter turn stores half its angle, pi/4, so the midpoint from the identity stores pi/8.
  Quaternion quarterY(0, std::sin(kPi / 4), 0, std::cos(kPi / 4));
  Quaternion out;
  QuaternionSlerp(&out, identity, quarterY, 0.5f);
  ExpectNear(out, Quaternion(0, std::sin(kPi / 8), 0, std::cos(kPi / 8)));
  QuaternionSlerp(&out, identity, quarterY, 0.0f);
  ExpectNear(out, identity);
  QuaternionSlerp(&out, identity, quarterY, 1.0f);
  ExpectNear(out, quarterY);

  Quaternion negated;
  QuaternionScale(&negated, quarterY, -1.0f);
  // The dot product with the identity is negative here. Without flipping one end, the path would
  // take the long way round.
  QuaternionSlerp(&out, identity, negated, 0.5f);
  ExpectNear(out, Quaternion(0, std::sin(kPi / 8), 0, std::cos(kPi / 8)));

  // The squares 0.04, 0.16, 0.16 and 0.64 add up to 1, so this is a unit quaternion. Its negation
  // is the same rotation, so after the flip the angle between the ends is zero, and the
  // interpolation must not divide by the sine of it.
  Quaternion q(0.2f, -0.4f, 0.4f, 0.8f), minusQ;
  QuaternionScale(&minusQ, q, -1.0f);
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
    QuaternionSlerp(&out, q, minusQ, t);
    ExpectNear(out, q);
  }
}

TEST(Quaternion, ComponentWiseArithmetic) {
  Quaternion a(1, 2, 3, 4), b(0.5f, -1, 2, 0), out;
  ExpectNear(*QuaternionAdd(&out, a, b), Quaternion(1.5f, 1, 5, 4));
  ExpectNear(*QuaternionSubtract(&out, a, b), Quaternion(0.5f, 3, 1, 4));
  ExpectNear(*QuaternionScaleSQ(&out, 2, a), Quaternion(2, 4, 6, 8));
  ExpectNear(*QuaternionDivide(&out, a, 4), Quaternion(0.25f, 0.5f, 0.75f, 1));
}
