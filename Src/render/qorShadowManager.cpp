#include "render/qorShadowManager.h"

#include "core/qorScene.h"

bool qorShadowManager::CreateDeviceObjects(IDirect3DDevice8*, qorScene* scene) {
  ReleaseDeviceObjects();
  return scene->GetLevel() != nullptr;
}

int32_t qorShadowManager::Render(IDirect3DDevice8*, qorScene*) {
  // Without shadow textures to draw into: 1 when there are no slots either.
  return m_decalSlots == 0 && m_projectedSlots == 0 ? 1 : 0;
}

void qorShadowManager::SetLightColor(float r, float g, float b, float a) {
  m_lightColor[0] = r;
  m_lightColor[1] = g;
  m_lightColor[2] = b;
  m_lightColor[3] = a;
}
