// The view frustum: plane extraction from view x projection, the sphere and box tests, the
// corners and the plane intersections they are built from.
#include <gtest/gtest.h>

#include <cmath>

#include "core/CFrustum.h"
#include "MathTestUtil.h"
#include "ProjectionTestUtil.h"

namespace {

// A camera at (100, 50, -200) turned a quarter to the right: it looks along +x and its right
// is -z. The projection is 90 degrees wide and high, near 10, far 1000, so in camera space the
// side planes are x = +-z and y = +-z, the far plane z = 1000 and the near plane (at clip
// z = -w) z = 10000 / 1990.
class ViewFrustum : public ::testing::Test {
 protected:
  void SetUp() override {
    camera.RotationY(kTestPi / 2);
    camera.SetTranslation(Vec3(100, 50, -200));
    Matrix4 view = camera;
    view.Invert();
    frustum.FromMatrix(view * PerspectiveFovLH(kTestPi / 2, 1.0f, 10.0f, 1000.0f));
  }
  Vec3 World(const Vec3& inCamera) const { return inCamera.TransformCoord(camera); }
  // The camera turns by a quarter, so a box in camera space is still a box in the world.
  int32_t TestCameraBox(const Vec3& boxMin, const Vec3& boxMax) const {
    Vec3 a = World(boxMin), b = World(boxMax);
    return frustum.TestBox(Vec3(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)),
                           Vec3(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)));
  }

  Matrix4 camera;
  CFrustum frustum;
};

TEST_F(ViewFrustum, SpheresInsideOutsideAndStraddlingEachPlane) {
  // Radii are chosen against the normalised distances: with unnormalised planes the near, far
  // and side cases fall on the other side of their radius.
  struct Case {
    Vec3 centre;  // camera space
    float radius;
    int32_t result;
    int32_t plane;
  } cases[] = {
      {{0, 0, 500}, 10, CFrustum::kInside, 6},
      {{0, 0, 7}, 1, CFrustum::kInside, 6},  // nearer than the projection's near distance
      {{0, 0, 3}, 1, CFrustum::kOutside, CFrustum::kNear},
      {{0, 0, 3.5f}, 1.6f, CFrustum::kCrossing, CFrustum::kNear},
      {{0, 0, 1003}, 2, CFrustum::kOutside, CFrustum::kFar},
      {{0, 0, 999}, 2, CFrustum::kCrossing, CFrustum::kFar},
      {{-520, 0, 500}, 10, CFrustum::kOutside, CFrustum::kLeft},
      {{-512, 0, 500}, 10, CFrustum::kCrossing, CFrustum::kLeft},
      {{520, 0, 500}, 10, CFrustum::kOutside, CFrustum::kRight},
      {{512, 0, 500}, 10, CFrustum::kCrossing, CFrustum::kRight},
      {{0, 520, 500}, 10, CFrustum::kOutside, CFrustum::kTop},
      {{0, 512, 500}, 10, CFrustum::kCrossing, CFrustum::kTop},
      {{0, -520, 500}, 10, CFrustum::kOutside, CFrustum::kBottom},
      {{0, -512, 500}, 10, CFrustum::kCrossing, CFrustum::kBottom},
      // Straddles the near plane and lies wholly beyond the right one: the near plane decides.
      {{100, 0, 5}, 1, CFrustum::kCrossing, CFrustum::kNear},
  };
  for (const Case& c : cases) {
    Vec3 centre = World(c.centre);
    int32_t plane = -1;
    EXPECT_EQ(frustum.TestSphere(centre, c.radius, &plane), c.result) << c.centre.x << " " << c.centre.z;
    EXPECT_EQ(plane, c.plane) << c.centre.x << " " << c.centre.z;
    EXPECT_EQ(FrustumTestSphere(frustum, centre.x, centre.y, centre.z, c.radius), c.result);
  }
}

TEST_F(ViewFrustum, BoxesInsideOutsideAndStraddlingEachPlane) {
  struct Case {
    Vec3 boxMin, boxMax;  // camera space
    int32_t result;
  } cases[] = {
      {{-10, -10, 400}, {10, 10, 420}, CFrustum::kInside},
      {{-1, -1, 1}, {1, 1, 4}, CFrustum::kOutside},
      {{-1, -1, 4}, {1, 1, 20}, CFrustum::kCrossing},
      {{-10, -10, 1001}, {10, 10, 1100}, CFrustum::kOutside},
      {{-10, -10, 990}, {10, 10, 1010}, CFrustum::kCrossing},
      {{-600, -10, 400}, {-550, 10, 500}, CFrustum::kOutside},
      {{-510, -10, 495}, {-490, 10, 505}, CFrustum::kCrossing},
      {{550, -10, 400}, {600, 10, 500}, CFrustum::kOutside},
      {{490, -10, 495}, {510, 10, 505}, CFrustum::kCrossing},
      {{-10, 550, 400}, {10, 600, 500}, CFrustum::kOutside},
      {{-10, 490, 495}, {10, 510, 505}, CFrustum::kCrossing},
      {{-10, -600, 400}, {10, -550, 500}, CFrustum::kOutside},
      {{-10, -510, 495}, {10, -490, 505}, CFrustum::kCrossing},
      // Holding the whole frustum: every plane is crossed, none has the box outside.
      {{-2000, -2000, -2000}, {2000, 2000, 2000}, CFrustum::kCrossing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TestCameraBox(c.boxMin, c.boxMax), c.result) << c.boxMin.x << " " << c.boxMin.y << " " << c.boxMin.z;
}

// The box 0 <= z <= 10, |x| <= 10, |y| <= 10, set plane by plane so that values are exact.
CFrustum ExactFrustum() {
  CFrustum frustum;
  frustum.SetPlane(CFrustum::kNear, Vec4(0, 0, 1, 0));
  frustum.SetPlane(CFrustum::kFar, Vec4(0, 0, -1, 10));
  frustum.SetPlane(CFrustum::kLeft, Vec4(1, 0, 0, 10));
  frustum.SetPlane(CFrustum::kRight, Vec4(-1, 0, 0, 10));
  frustum.SetPlane(CFrustum::kTop, Vec4(0, -1, 0, 10));
  frustum.SetPlane(CFrustum::kBottom, Vec4(0, 1, 0, 10));
  return frustum;
}

TEST(FrustumEdges, ValuesOfExactlyZeroCross) {
  CFrustum frustum = ExactFrustum();
  int32_t plane = -1;
  EXPECT_EQ(frustum.TestSphere(Vec3(0, 0, 10), 0.0f, &plane), CFrustum::kCrossing);
  EXPECT_EQ(plane, CFrustum::kFar);
  // Touching the near plane with the negative vertex only, and lying behind it but for the
  // positive vertex.
  EXPECT_EQ(frustum.TestBox(Vec3(-1, -1, 0), Vec3(1, 1, 5)), CFrustum::kCrossing);
  EXPECT_EQ(frustum.TestBox(Vec3(-1, -1, -5), Vec3(1, 1, 0)), CFrustum::kCrossing);
  EXPECT_EQ(frustum.TestBox(Vec3(-1, -1, -5), Vec3(1, 1, -0.001f)), CFrustum::kOutside);
  EXPECT_EQ(frustum.GetPlane(CFrustum::kFar).w, 10.0f);  // stored unnormalised
}

TEST(FrustumClipPlane, CullsWhatLiesWhollyBeyondItUntilClearedAndOutlivesANewView) {
  // A water plane at y = 0.5 keeping what lies below it, inside a frustum 10 units each way.
  CFrustum frustum = ExactFrustum();
  frustum.SetClipPlane(Vec4(0, -1, 0, 0.5f));
  const struct {
    Vec3 centre;
    float radius;
    int32_t result, plane;
  } kSpheres[] = {
      {Vec3(0, 4, 5), 1.5f, CFrustum::kOutside, CFrustum::kClipPlane},
      {Vec3(0, 1, 5), 1.0f, CFrustum::kInside, CFrustum::kPlaneCount},  // crossing: clipped, not culled
      {Vec3(0, -4, 5), 1.0f, CFrustum::kInside, CFrustum::kPlaneCount},
      {Vec3(0, -4, 20), 1.0f, CFrustum::kOutside, CFrustum::kFar},
  };
  for (const auto& c : kSpheres) {
    int32_t plane = -1;
    EXPECT_EQ(frustum.TestSphere(c.centre, c.radius, &plane), c.result) << c.centre.y << " " << c.radius;
    EXPECT_EQ(plane, c.plane) << c.centre.y << " " << c.radius;
  }
  EXPECT_EQ(frustum.TestBox(Vec3(-1, 1, 4), Vec3(1, 3, 6)), CFrustum::kOutside);
  EXPECT_EQ(frustum.TestBox(Vec3(-1, 0, 4), Vec3(1, 3, 6)), CFrustum::kInside);
  frustum.FromMatrix(Matrix4());  // a new view, as the mirrored pass sets, keeps the plane
  EXPECT_EQ(frustum.TestSphere(Vec3(0, 0.8f, 0.5f), 0.1f), CFrustum::kOutside);
  frustum.ClearClipPlane();
  EXPECT_EQ(frustum.TestSphere(Vec3(0, 0.8f, 0.5f), 0.1f), CFrustum::kInside);
}

TEST(FrustumCorners, OfAFrustumLookingStraightDown) {
  // Looking down, the side edges run mostly along y.
  Matrix4 camera;
  camera.RotationX(kTestPi / 2);
  camera.SetTranslation(Vec3(30, 500, -40));
  Matrix4 view = camera;
  view.Invert();
  CFrustum frustum;
  frustum.FromMatrix(view * PerspectiveFovLH(kTestPi / 3, 1.5f, 10.0f, 1000.0f));
  Vec3 corners[8];
  frustum.GetCorners(corners);

  float t = std::tan(kTestPi / 6), nearZ = 10000.0f / 1990.0f;
  const float sx[8] = {-1, -1, -1, -1, 1, 1, 1, 1}, sy[8] = {1, 1, -1, -1, 1, 1, -1, -1};
  for (int i = 0; i < 8; ++i) {
    float z = i % 2 ? 1000.0f : nearZ;
    Vec3 expected = Vec3(sx[i] * 1.5f * t * z, sy[i] * t * z, z).TransformCoord(camera);
    ExpectNear(corners[i], expected, 0.1f);
  }
}

float PlaneValue(const Vec4& p, const Vec3& v) { return p.x * v.x + p.y * v.y + p.z * v.z + p.w; }

TEST(PlaneIntersections, TwoPlanesMeetOnALineWithZeroOnItsMainAxis) {
  struct Case {
    Vec4 a, b;
    int axis;  // of the line's direction
  } cases[] = {
      {{1, 0, 0, -3}, {0, 1, 0, 2}, 2},      // along z
      {{1, 0, 0, -3}, {0, 0, 1, 2}, 1},      // along y
      {{0, 1, 0, -4}, {0, 0.6f, 0.8f, 1}, 0},  // along x
      {{0.6f, 0, 0.8f, 5}, {0, 0.28f, 0.96f, -7}, 1},
  };
  for (const Case& c : cases) {
    Vec3 direction, point, cross;
    ASSERT_TRUE(PlanePlaneIntersection(c.a, c.b, &direction, &point));
    Vec3Cross(&cross, Vec3(c.a.x, c.a.y, c.a.z), Vec3(c.b.x, c.b.y, c.b.z));
    ExpectNear(direction, cross);
    EXPECT_NEAR(PlaneValue(c.a, point), 0.0f, 1e-4f) << c.axis;
    EXPECT_NEAR(PlaneValue(c.b, point), 0.0f, 1e-4f) << c.axis;
    const float coordinates[3] = {point.x, point.y, point.z};
    EXPECT_EQ(coordinates[c.axis], 0.0f);
  }
}

TEST(PlaneIntersections, ParallelPlanesHaveNoLine) {
  Vec3 direction(9, 9, 9), point(7, 7, 7);
  EXPECT_FALSE(PlanePlaneIntersection(Vec4(0, 1, 0, 0), Vec4(0, -1, 0, 5), &direction, &point));
  ExpectNear(direction, Vec3(0, 0, 0));
  ExpectNear(point, Vec3(7, 7, 7));
}

TEST(PlaneIntersections, ALineMeetsAPlaneUnlessItRunsAlongIt) {
  Vec4 plane(0, 0, 1, -5);  // z = 5
  Vec3 hit;
  PlaneLineIntersection(&hit, plane, Vec3(1, 2, 0), Vec3(3, 2, 1));
  ExpectNear(hit, Vec3(11, 2, 5));
  PlaneLineIntersection(&hit, plane, Vec3(1, 2, 0), Vec3(4, 6, 0));
  ExpectNear(hit, Vec3(1, 2, 0));
}

}  // namespace
