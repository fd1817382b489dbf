// The scene's matrices and the camera frustum that follows them.
#include <gtest/gtest.h>

#include "core/CFrustum.h"
#include "MathTestUtil.h"
#include "ProjectionTestUtil.h"
#include "core/qorLibErrors.h"
#include "core/qorScene.h"

namespace {

TEST(SceneFrustum, FollowsTheViewAndProjectionUnlessLocked) {
  qorScene scene;
  scene.SetMatrix(qorScene::kMatrixProjection, PerspectiveFovLH(kTestPi / 2, 1.0f, 10.0f, 1000.0f));
  scene.SetMatrix(qorScene::kMatrixView, Matrix4().Translation(0, 0, 500));  // camera at z = -500
  ExpectNear(scene.GetMatrix(qorScene::kMatrixCamera).GetTranslation(), Vec3(0, 0, -500));
  ExpectNear(scene.GetCameraPosition(), Vec3(0, 0, -500));
  // The origin lies 500 in front of the camera, between the clip planes at 10 and 1000.
  const Vec3 origin;
  EXPECT_EQ(scene.GetFrustum()->TestSphere(origin, 1), CFrustum::kInside);

  scene.SetFrustumLocked(true);
  scene.SetMatrix(qorScene::kMatrixView, Matrix4().Translation(0, 0, -500));  // now behind it
  // The lock freezes the frustum but not the camera: the sphere still tests as inside the old
  // volume, while the camera position below has already moved to z = 500.
  EXPECT_EQ(scene.GetFrustum()->TestSphere(origin, 1), CFrustum::kInside);
  ExpectNear(scene.GetCameraPosition(), Vec3(0, 0, -500));
  scene.SetFrustumLocked(false);
  // Rebuilds the frustum from the current matrices, so the origin now falls behind the camera.
  scene.UpdateFrustum();
  EXPECT_EQ(scene.GetFrustum()->TestSphere(origin, 1), CFrustum::kOutside);
  ExpectNear(scene.GetCameraPosition(), Vec3(0, 0, 500));

  // Kinds outside 0 to 3 throw, on writing as well as on reading.
  EXPECT_THROW(scene.SetMatrix(4, Matrix4()), qorLib::ErrorInvalidParam);
  EXPECT_THROW(scene.GetMatrix(-1), qorLib::ErrorInvalidParam);
}

}  // namespace
