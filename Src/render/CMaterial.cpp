#include "render/CMaterial.h"

#include "render/MaterialParams.h"
#include "core/qorScene.h"

namespace {
constexpr int kEnvironmentSlot = 4;
constexpr int kReflectionSlot = 5;
constexpr int kPaintSlot = 6;
}  // namespace

CMaterial::CMaterial() {
  SetRenderable(false);
  SetUpdatable(false);
}

CMaterial::~CMaterial() { CMaterial::ReleaseDeviceObjects(); }

bool CMaterial::ReleaseDeviceObjects() {
  for (Slot& slot : m_slots) {
    if (!slot.isExplicit) slot.texture = nullptr;
  }
  return true;
}

bool CMaterial::CreateDeviceObjects(IDirect3DDevice8*, qorScene* scene) {
  if (!ReleaseDeviceObjects()) return false;
  for (Slot& slot : m_slots) {
    if (!slot.isExplicit) slot.texture = scene->FindTexture(slot.name);
  }
  return true;
}

bool CMaterial::SetTexture(int slot, const std::string& name, CTexture* texture) {
  m_slots[slot] = {texture, name, texture != nullptr};
  return true;
}

void CMaterial::SetParameters(MaterialParams* parameters) {
  m_parameters = parameters;
  if (!parameters) return;
  m_slots[kEnvironmentSlot].name = parameters->envMapName;
  m_slots[kReflectionSlot].name = parameters->reflectMapName;
  m_slots[kPaintSlot].name = parameters->paintMapName;
  for (int slot : {kEnvironmentSlot, kReflectionSlot, kPaintSlot}) m_slots[slot].texture = nullptr;
}
