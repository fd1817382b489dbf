/*
 * Turns a screen position into two world points by unprojecting it twice through the scene's
 * current matrices.
 */
#include "core/ScreenRay.h"

#include "core/DeviceMatrix.h"
#include "core/qorScene.h"
#include "platform/d3dx/D3DXMath.h"

bool ScreenPickRay(const qorScene& scene, float x, float y, Vec3& nearPoint, Vec3& farPoint) {
  const D3DVIEWPORT8& viewport = scene.GetViewport();
  // Unprojecting divides by the viewport's width and height.
  if (viewport.Width == 0 || viewport.Height == 0) return false;
  const D3DXMATRIX projection = ToD3DMatrix(scene.GetMatrix(qorScene::kMatrixProjection));
  const D3DXMATRIX view = ToD3DMatrix(scene.GetMatrix(qorScene::kMatrixView));
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  Vec3* points[2] = {&nearPoint, &farPoint};
  for (int i = 0; i < 2; ++i) {
    // The loop index doubles as the screen depth: 0 fills nearPoint, 1 fills farPoint.
    const D3DXVECTOR3 screen(x, y, static_cast<float>(i));
    D3DXVECTOR3 point;
    D3DXVec3Unproject(&point, &screen, &viewport, &projection, &view, &world);
    *points[i] = Vec3(point.x, point.y, point.z);
  }
  return true;
}
