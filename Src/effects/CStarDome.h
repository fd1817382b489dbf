#pragma once
// The night sky's stars: fixed points on the upper half of a sphere of radius 400 around the
// camera, tinted once per device creation. They are added only where the target's alpha, which
// the dome writes as its brightness, leaves room: a bright sky hides them.
#include "core/CSceneObject.h"
#include "platform/d3d8/d3d8.h"
#include "core/Matrix4.h"

class CStarDome : public CSceneObject {
 public:
  static constexpr int32_t kStarCount = 3000;
  static constexpr float kRadius = 400.0f;

  ~CStarDome() override;
  bool ReleaseDeviceObjects() override;
  // False when the buffer cannot be made or filled; the stars then stay undrawn.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool Update(qorScene*) override { return true; }
  // With the view last applied to the device, turned only.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  // Star i's place; star 0 has none (its formula divides by zero) and is kept black at the zenith.
  static Vec3 StarPosition(int32_t index);

 private:
  IDirect3DVertexBuffer8* m_vertexBuffer = nullptr;
  int32_t m_drawnCount = kStarCount;
};
