#include "editor/CEditorTile.h"

#include <algorithm>

#include "platform/d3d8/d3d8.h"
#include "render/CPMTemplate.h"

int32_t CEditorTile::Render(IDirect3DDevice8* device, qorScene* scene) {
  if (!blocked) return CTemplateObject::Render(device, scene);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  const int32_t drawn = CTemplateObject::Render(device, scene);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  return drawn;
}

void CEditorTile::ResetObjectPose() {
  blocked = false;
  SetAnimation(0);
  SetFrame(0.0f);
  SetRenderable(false);
  SetUpdatable(false);
  EnableClipDistance(false);
  SetLocalMatrix(Matrix4());
}

bool CEditorTile::GetWorldBox(Vec3& min, Vec3& max) {
  const CPMTemplate* model = GetTemplate();
  if (!model) return false;
  const Matrix4& world = GetModelMatrix();
  const Vec3 a = model->GetBoxMin().TransformCoord(world), b = model->GetBoxMax().TransformCoord(world);
  min = Vec3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
  max = Vec3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
  return true;
}
