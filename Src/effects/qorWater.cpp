#include "effects/qorWater.h"

#include "core/qorScene.h"

int32_t qorWater::Render(IDirect3DDevice8*, qorScene* scene) {
  m_underWater = scene->GetCameraPosition().y < GetHeight(scene->GetCameraPosition());
  scene->SetWaterSeen(true);
  return -1;
}
