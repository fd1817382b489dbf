/*
 * Turns a set of texture slots and a linked parameter block into Direct3D 8 fixed-function state.
 * SetTexture and SetParameters record names, and CreateDeviceObjects then resolves them through
 * the scene, leaving explicit textures alone. At drawing time Apply sets the material and specular
 * states, lets BindBaseTexture choose the stage for the base or paint map, and passes on to the
 * plain or bump stage setup. The two steps must agree on the bump decision, since it decides which
 * stage holds the base texture.
 */
#include "render/CMaterial.h"

#include <cstring>

#include "core/qorScene.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "render/CTexture.h"
#include "render/MaterialParams.h"

namespace {

bool isSlot(int slot) { return slot >= 0 && slot < CMaterial::kSlotCount; }

// The texture, or no texture on the stage.
void bindTexture(IDirect3DDevice8* device, DWORD stage, CTexture* texture) {
  if (texture) {
    texture->Bind(device, stage);
  } else {
    device->SetTexture(stage, nullptr);
  }
}

void disableStage(IDirect3DDevice8* device, DWORD stage, bool clearTexture) {
  if (clearTexture) device->SetTexture(stage, nullptr);
  DisableStage(device, stage);
}

void setMipLevels(IDirect3DDevice8* device, DWORD stage, DWORD bias, DWORD maxLevel) {
  SetStage(device, stage, D3DTSS_MIPMAPLODBIAS, bias);
  SetStage(device, stage, D3DTSS_MAXMIPLEVEL, maxLevel);
}

void setWrap(IDirect3DDevice8* device, DWORD stage) {
  SetStage(device, stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  SetStage(device, stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
}

}  // namespace

CMaterial::CMaterial() {
  SetRenderable(false);
  SetUpdatable(false);
}

CMaterial::~CMaterial() { CMaterial::ReleaseDeviceObjects(); }

bool CMaterial::ReleaseDeviceObjects() {
  for (TextureSlot& slot : m_slots) {
    if (!slot.isExplicit) slot.texture = nullptr;
  }
  return true;
}

bool CMaterial::CreateDeviceObjects(IDirect3DDevice8*, qorScene* scene) {
  if (!ReleaseDeviceObjects()) return false;
  for (TextureSlot& slot : m_slots) {
    if (!slot.isExplicit) slot.texture = scene->FindTexture(slot.name);
  }
  return true;
}

bool CMaterial::SetTexture(int slot, const std::string& name, CTexture* texture) {
  if (!isSlot(slot)) return false;
  // Without a texture the slot is left to lookup by name, and stays empty until the next
  // CreateDeviceObjects.
  m_slots[slot] = {texture, name, texture != nullptr};
  return true;
}

CTexture* CMaterial::GetTexture(int slot) const { return isSlot(slot) ? m_slots[slot].texture : nullptr; }

const std::string& CMaterial::GetTextureName(int slot) const {
  // A reference is returned, so the name given for a bad slot has to outlive the call.
  static const std::string kNone;
  return isSlot(slot) ? m_slots[slot].name : kNone;
}

void CMaterial::SetParameters(MaterialParams* parameters) {
  m_parameters = parameters;
  // Unlinking leaves the three map names and their textures as they were.
  if (!parameters) return;
  m_slots[kEnvironmentSlot].name = parameters->envMapName;
  m_slots[kReflectionSlot].name = parameters->reflectMapName;
  m_slots[kPaintSlot].name = parameters->paintMapName;
  for (int slot : {kEnvironmentSlot, kReflectionSlot, kPaintSlot}) m_slots[slot].texture = nullptr;
}

bool CMaterial::Apply(IDirect3DDevice8* device, int32_t mode, bool noBump, int32_t paint) {
  // A material left without a block (its blocks were all deleted) draws with a neutral one.
  float power = 0.0f;
  DWORD bias = 0, maxLevel = 0;
  if (m_parameters) {
    device->SetMaterial(&m_parameters->material);
    power = m_parameters->material.Power;
    // The stage state takes a float's bits in a DWORD, so the value is copied bit for bit: 0.5
    // arrives as 0x3F000000, where a cast would give 0.
    std::memcpy(&bias, &m_parameters->mipMapLodBias, sizeof bias);
    maxLevel = static_cast<DWORD>(m_parameters->maxMipLevel);
  }
  // Specular highlights, and the costlier per-vertex view direction they use, are switched on only
  // for a material with a positive power.
  device->SetRenderState(D3DRS_SPECULARENABLE, power > 0.0f);
  device->SetRenderState(D3DRS_LOCALVIEWER, power > 0.0f);
  bool bump = m_slots[kNormalSlot].texture && !noBump;
  BindBaseTexture(device, bump, paint);
  if (mode == kModePlain) {
    ApplyPlainStages(device, bias, maxLevel);
  } else if (mode == kModeBump) {
    ApplyBumpStages(device, bias, maxLevel, bump);
  } else {
    disableStage(device, 0, true);
    disableStage(device, 1, true);
  }
  return true;
}

void CMaterial::BindBaseTexture(IDirect3DDevice8* device, bool bump, int32_t paint) {
  CTexture* base = m_slots[kBaseSlot].texture;
  // Under bump mapping stage 0 belongs to the normal map, which ApplyBumpStages binds there, so
  // the base moves to stage 1 and the paint selector has no effect.
  if (bump) {
    bindTexture(device, 1, base);
  } else if (paint == 1 && m_slots[kPaintSlot].texture) {
    bindTexture(device, 0, m_slots[kPaintSlot].texture);
  } else {
    bindTexture(device, 0, base);
  }
}

void CMaterial::ApplyPlainStages(IDirect3DDevice8* device, DWORD bias, DWORD maxLevel) {
  setMipLevels(device, 0, bias, maxLevel);
  SetStage(device, 0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  // On stage 0 the current colour is the vertex's diffuse colour, so the texture is multiplied by
  // the lighting.
  SetStageColour(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStageAlpha(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStage(device, 0, D3DTSS_TEXCOORDINDEX, 0);
  SetStage(device, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  CTexture* second = m_slots[kSecondSlot].texture;
  if (!second) {
    disableStage(device, 1, true);
    return;
  }
  second->Bind(device, 1);
  setMipLevels(device, 1, bias, maxLevel);
  SetStageColour(device, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  // The second texture changes only the colour; the alpha from stage 0 passes through.
  SetStageAlpha(device, 1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
  // Stage 1 is in use here, so the chain of stages has to be ended at stage 2.
  disableStage(device, 2, true);
}

void CMaterial::ApplyBumpStages(IDirect3DDevice8* device, DWORD bias, DWORD maxLevel, bool bump) {
  setMipLevels(device, 0, bias, maxLevel);
  SetStage(device, 0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  SetStageColour(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  // Alpha is scaled by the device's texture factor, not by the vertex alpha as in the plain mode.
  SetStageAlpha(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
  setWrap(device, 0);
  SetStage(device, 0, D3DTSS_TEXCOORDINDEX, 0);
  if (!bump) {
    disableStage(device, 1, true);
    disableStage(device, 2, false);
    return;
  }
  // The light direction comes in the vertices' diffuse colour.
  m_slots[kNormalSlot].texture->Bind(device, 0);
  // This replaces the modulate set above: the dot product of normal and light direction gives a
  // brightness, which stage 1 then multiplies by the base texture.
  SetStageColour(device, 0, D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  SetStage(device, 0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  // The base texture reads the second set of texture coordinates, the normal map the first.
  SetStage(device, 1, D3DTSS_TEXCOORDINDEX, 1);
  setWrap(device, 1);
  SetStageColour(device, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStageAlpha(device, 1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
}
