/*
 * Gathers point lights during a frame and hands those worth showing to the Direct3D device.
 * AddLight fills m_queue and ApplyLights, reached through Render, drains it, so a light must be
 * queued again for every frame. Separately, objects are given light indices: AllocateLight counts
 * up until FinishAllocation sets m_next to -1, and ReleaseDeviceObjects sets it back to 0. Update
 * empties the per-index lists but keeps their number.
 */
#include "render/CLightManager.h"

#include "core/CConsole.h"
#include "core/CFrustum.h"
#include "core/qorScene.h"

namespace {
// Lights fade to nothing at 4000 units from the camera.
constexpr float kFadePerUnit = 0.00025f;

void dim(D3DCOLORVALUE& colour, float factor) {
  colour.r *= factor;
  colour.g *= factor;
  colour.b *= factor;
}
}  // namespace

bool CLightManager::ReleaseDeviceObjects() {
  m_next = 0;
  m_lightLists = {};
  return true;
}

bool CLightManager::CreateDeviceObjects(IDirect3DDevice8*, qorScene* scene) {
  if (!ReleaseDeviceObjects()) return false;
  return scene->GetLevel() != nullptr;
}

bool CLightManager::Update(qorScene*) {
  for (auto& list : m_lightLists) list.clear();
  return true;
}

void CLightManager::AddLight(const Vec3& position, float range, float red, float green, float blue,
                             float attenuation0, float attenuation1) {
  if (m_queue.size() >= kMaxQueuedLights) return;
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Position = {position.x, position.y, position.z};
  light.Range = range;
  // Direct3D colours run from 0 to 1, so 255 becomes 1.0. Specular stays black from the zeroed
  // light.
  light.Diffuse = {red / 255.0f, green / 255.0f, blue / 255.0f, 0.0f};
  light.Ambient = light.Diffuse;
  light.Attenuation0 = attenuation0;
  light.Attenuation1 = attenuation1;
  m_queue.push_back(light);
}

int32_t CLightManager::ApplyLights(IDirect3DDevice8* device, qorScene* scene) {
  DWORD max = scene->GetCaps().MaxActiveLights;
  DWORD slot = 1;
  const Vec3& camera = scene->GetCameraPosition();
  for (D3DLIGHT8& light : m_queue) {
    const D3DVECTOR& p = light.Position;
    if (FrustumTestSphere(*scene->GetFrustum(), p.x, p.y, p.z, light.Range) == CFrustum::kOutside) continue;
    // Slots are filled in queue order, not by distance: with a limit of 8, slots 1 to 7 are used
    // and later lights are dropped.
    if (slot >= max) break;
    float d = (Vec3(p.x, p.y, p.z) - camera).Length() * kFadePerUnit;
    if (d > 1.0f) continue;
    // At 1000 units d is 0.25, which leaves 0.75 of each colour. Dimming the queued light itself
    // does not build up, because the queue is emptied below.
    for (D3DCOLORVALUE* colour : {&light.Diffuse, &light.Specular, &light.Ambient}) dim(*colour, 1.0f - d);
    device->SetLight(slot, &light);
    device->LightEnable(slot, TRUE);
    ++slot;
  }
  // The device keeps a slot enabled until told otherwise, so lights from an earlier frame would go
  // on shining without this.
  for (; slot < max; ++slot) device->LightEnable(slot, FALSE);
  m_queue.clear();
  return 0;
}

bool CLightManager::DisableObjectLights(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  for (DWORD slot = 3; slot <= 8; ++slot) device->LightEnable(slot, FALSE);
  return true;
}

int32_t CLightManager::AllocateLight() {
  if (m_next < 0) return -1;
  int32_t index = m_next++;
  if (m_objectLights.size() <= size_t(index)) m_objectLights.resize(size_t(index) + 1);
  m_objectLights[index] = ObjectLight{};
  m_objectLights[index].index = index;
  return index;
}

void CLightManager::FinishAllocation(qorScene* scene) {
  m_lightLists.assign(m_objectLights.size(), {});
  m_next = -1;
  CConsole* console = scene->GetConsole();
  auto allocated = static_cast<uint32_t>(m_objectLights.size());
  LogMessage(console, "Light manager successfully initialized");
  if (allocated == 0) {
    LogMessage(console, "There is no lights were allocated by objects");
  } else if (allocated == 1) {
    LogMessage(console, "There is [%u] light were allocated by objects", allocated);
  } else {
    LogMessage(console, "There are [%u] lights were allocated by objects", allocated);
  }
}
