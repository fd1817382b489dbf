// The render queues reach the current level's named materials only through these operations:
// the material at an index, whether it blends additively, and the texture it binds on stage 0.
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "render/CMaterial.h"
#include "render/MaterialParams.h"

CMaterial* qorScene::GetLevelMaterial(int32_t index) const {
  // Indices are 16-bit: 0xFFFF is no material.
  if (!m_level || index < 0 || index >= 0xFFFF) return nullptr;
  if (static_cast<size_t>(index) >= m_level->GetNamedObjectCount()) return nullptr;
  return m_level->GetNamedObjectAt(static_cast<size_t>(index));
}

bool qorScene::IsAdditiveLevelMaterial(int32_t index) const {
  CMaterial* material = GetLevelMaterial(index);
  return material && material->GetParameters() && material->GetParameters()->mixMode == 1;
}

CTexture* qorScene::GetLevelMaterialTexture(int32_t index) const {
  CMaterial* material = GetLevelMaterial(index);
  return material ? material->GetTexture(CMaterial::kBaseSlot) : nullptr;
}
