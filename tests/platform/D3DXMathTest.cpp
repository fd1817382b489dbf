#include <gtest/gtest.h>

#include "platform/d3dx/D3DXMath.h"

namespace {

void expectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

D3DXMATRIX viewOf(float x, float y, float z) {
  D3DXVECTOR3 eye(x, y, z), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  return view;
}

}  // namespace

TEST(D3DXMath, LookAtPutsTheTargetAheadOnPositiveZ) {
  D3DXMATRIX view = viewOf(0, 0, -10);
  D3DXVECTOR3 target(0, 0, 0), right(1, 0, 0), seen;
  expectNear(*D3DXVec3TransformCoord(&seen, &target, &view), D3DXVECTOR3(0, 0, 10));
  // Left-handed: +x stays to the right when looking down +z.
  expectNear(*D3DXVec3TransformCoord(&seen, &right, &view), D3DXVECTOR3(1, 0, 10));
}

TEST(D3DXMath, PerspectiveMapsNearAndFarToDepthZeroAndOne) {
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 2.0f, 5, 100);
  D3DXVECTOR3 nearCorner(10, 5, 5), farCentre(0, 0, 100), clip;
  // fov 90 degrees: y = z lands on the top edge; aspect 2 widens x.
  expectNear(*D3DXVec3TransformCoord(&clip, &nearCorner, &projection), D3DXVECTOR3(1, 1, 0));
  expectNear(*D3DXVec3TransformCoord(&clip, &farCentre, &projection), D3DXVECTOR3(0, 0, 1));
}

TEST(D3DXMath, OrthoMapsTheBoxOntoClipSpace) {
  D3DXMATRIX projection;
  D3DXMatrixOrthoLH(&projection, 200, 100, 10, 30);
  D3DXVECTOR3 corner(100, -50, 30), clip;
  expectNear(*D3DXVec3TransformCoord(&clip, &corner, &projection), D3DXVECTOR3(1, -1, 1));
  D3DXVECTOR3 nearPoint(0, 0, 10);
  expectNear(*D3DXVec3TransformCoord(&clip, &nearPoint, &projection), D3DXVECTOR3(0, 0, 0));
}

TEST(D3DXMath, RotationsTurnLeftHanded) {
  D3DXMATRIX rotation;
  D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), turned;
  D3DXMatrixRotationY(&rotation, D3DX_PI / 2);
  expectNear(*D3DXVec3TransformNormal(&turned, &x, &rotation), D3DXVECTOR3(0, 0, -1));
  D3DXMatrixRotationX(&rotation, D3DX_PI / 2);
  expectNear(*D3DXVec3TransformNormal(&turned, &y, &rotation), D3DXVECTOR3(0, 0, 1));
  D3DXMatrixRotationZ(&rotation, D3DX_PI / 2);
  expectNear(*D3DXVec3TransformNormal(&turned, &x, &rotation), D3DXVECTOR3(0, 1, 0));
  D3DXMATRIX aroundY, axisForm;
  D3DXVECTOR3 axis(0, 3, 0);
  D3DXMatrixRotationY(&aroundY, 0.7f);
  D3DXMatrixRotationAxis(&axisForm, &axis, 0.7f);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(axisForm.m[i / 4][i % 4], aroundY.m[i / 4][i % 4], 1e-6f);
}

TEST(D3DXMath, InverseUndoesTheMatrixAndRefusesSingularOnes) {
  D3DXMATRIX rotation, translation, scaling;
  D3DXVECTOR3 axis(1, 2, 3);
  D3DXMatrixRotationAxis(&rotation, &axis, 1.1f);
  D3DXMatrixTranslation(&translation, 4, -5, 6);
  D3DXMatrixScaling(&scaling, 2, 3, 0.5f);
  D3DXMATRIX m = scaling * rotation * translation, inverse;
  float determinant = 0;
  ASSERT_NE(D3DXMatrixInverse(&inverse, &determinant, &m), nullptr);
  EXPECT_NEAR(determinant, 3.0f, 1e-4f);
  D3DXMATRIX product = m * inverse;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i / 4][i % 4], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f);
  D3DXMATRIX flat;
  D3DXMatrixScaling(&flat, 1, 0, 1);
  EXPECT_EQ(D3DXMatrixInverse(&inverse, nullptr, &flat), nullptr);
}

TEST(D3DXMath, UnprojectGivesTheProjectedPointBack) {
  D3DXMATRIX projection, world, view = viewOf(30, 40, -200);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, 4.0f / 3, 5, 20000);
  D3DXMatrixTranslation(&world, 10, 0, -20);
  struct Case {
    D3DVIEWPORT8 viewport;
    D3DXVECTOR3 point;
  } cases[] = {
      {{0, 0, 800, 600, 0, 1}, {12, -7, 30}},
      {{100, 50, 320, 200, 0, 1}, {-40, 25, 100}},
      // A depth range narrowed as the water and sky passes do.
      {{0, 0, 640, 480, 0.25f, 0.5f}, {3, 4, 5}},
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 screen, back;
    D3DXVec3Project(&screen, &c.point, &c.viewport, &projection, &view, &world);
    EXPECT_GE(screen.z, c.viewport.MinZ);
    EXPECT_LE(screen.z, c.viewport.MaxZ);
    ASSERT_NE(D3DXVec3Unproject(&back, &screen, &c.viewport, &projection, &view, &world), nullptr);
    expectNear(back, c.point, 2e-2f);
  }
}

TEST(D3DXMath, UnprojectOfTheScreenCentreLiesOnTheViewAxis) {
  D3DXMATRIX projection, view = viewOf(0, 0, -100);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, 4.0f / 3, 10, 1000);
  D3DVIEWPORT8 viewport{0, 0, 800, 600, 0, 1};
  D3DXVECTOR3 nearScreen(400, 300, 0), farScreen(400, 300, 1), nearPoint, farPoint;
  D3DXVec3Unproject(&nearPoint, &nearScreen, &viewport, &projection, &view, nullptr);
  D3DXVec3Unproject(&farPoint, &farScreen, &viewport, &projection, &view, nullptr);
  expectNear(nearPoint, D3DXVECTOR3(0, 0, -90), 1e-3f);
  expectNear(farPoint, D3DXVECTOR3(0, 0, 900), 0.5f);
}

TEST(D3DXMath, HermiteRunsFromTheFirstPointToTheSecond) {
  D3DXVECTOR3 v1(0, 0, 0), t1(3, 0, 0), v2(1, 2, 0), t2(0, 3, 6), out;
  expectNear(*D3DXVec3Hermite(&out, &v1, &t1, &v2, &t2, 0), v1);
  expectNear(*D3DXVec3Hermite(&out, &v1, &t1, &v2, &t2, 1), v2);
  // At 0.5: (v1 + v2) / 2 + (t1 - t2) / 8.
  expectNear(*D3DXVec3Hermite(&out, &v1, &t1, &v2, &t2, 0.5f), D3DXVECTOR3(0.875f, 0.625f, -0.75f));
}

TEST(D3DXMath, PlaneThroughThreePointsAndItsLineIntersection) {
  D3DXVECTOR3 p(0, 2, 0), q(0, 2, 1), r(1, 2, 0);
  D3DXPLANE plane;
  D3DXPlaneFromPoints(&plane, &p, &q, &r);
  // (q - p) x (r - p) = z x x = +y.
  EXPECT_NEAR(plane.b, 1.0f, 1e-6f);
  EXPECT_NEAR(plane.d, -2.0f, 1e-6f);
  D3DXVECTOR3 above(5, 10, 5), below(5, 6, 5), hit;
  // The line is unbounded: both points above the plane still meet it.
  ASSERT_NE(D3DXPlaneIntersectLine(&hit, &plane, &above, &below), nullptr);
  expectNear(hit, D3DXVECTOR3(5, 2, 5));
  D3DXVECTOR3 along(9, 10, 5);
  EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &plane, &above, &along), nullptr);
}

TEST(D3DXMath, NormalizingZeroGivesZero) {
  D3DXVECTOR3 zero, out(1, 1, 1);
  expectNear(*D3DXVec3Normalize(&out, &zero), D3DXVECTOR3(0, 0, 0));
}
