// The render queues reach the current level's named materials only through these operations:
// whether a material blends additively, the texture it binds on stage 0, and applying its
// stages. Until the material class answers them, a named material draws untextured and
// alpha-blended.
#include "core/qorScene.h"

bool qorScene::IsAdditiveLevelMaterial(int32_t) const { return false; }

IDirect3DBaseTexture8* qorScene::GetLevelMaterialTexture(int32_t) const { return nullptr; }

void qorScene::ApplyNamedMaterial(IDirect3DDevice8*, int32_t, int32_t, bool, int32_t) {}
