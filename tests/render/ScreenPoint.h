#pragma once
// Where a world point lands on a back buffer of the given size under the scene's view and
// projection.
#include "core/qorScene.h"

inline POINT ScreenPoint(const qorScene& scene, const Vec3& p, UINT width, UINT height) {
  Vec3 ndc;
  Vec3TransformCoord(&ndc, p, scene.GetMatrix(qorScene::kMatrixView) * scene.GetMatrix(qorScene::kMatrixProjection));
  return {LONG((ndc.x + 1) * 0.5f * width), LONG((1 - ndc.y) * 0.5f * height)};
}
