#pragma once
// Device state shared by the model template's draw paths.
#include <cstdint>

#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3d8/d3d8.h"

class CPMTemplate;
class CTemplateObject;
class qorScene;
struct Matrix4;

constexpr DWORD kModelAlphaRef = 31;

// Stage 0 modulates the texture into the colour and alpha; stage 1 modulates its texture into
// the colour and keeps the alpha.
inline void SetModulateStages(IDirect3DDevice8* device) {
  SetStageColour(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStageAlpha(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStageColour(device, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  SetStageAlpha(device, 1, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
}

// Light 0 in the object's light colour for the length of one draw, given back as it was however
// the draw ends.
class ObjectLight {
 public:
  ObjectLight(IDirect3DDevice8* device, const CTemplateObject& object);
  ~ObjectLight() { m_device->SetLight(0, &m_saved); }
  ObjectLight(const ObjectLight&) = delete;
  ObjectLight& operator=(const ObjectLight&) = delete;

 private:
  IDirect3DDevice8* m_device;
  D3DLIGHT8 m_saved{};
};

// After an object with a light of its own, with the sky dome off: its lights go off again, so
// that the next object is not lit by them.
void DisableOwnLights(IDirect3DDevice8* device, qorScene* scene, const CTemplateObject& object);

// The environment-mapped batches of the object over what is drawn, through CPMTemplate::Draw;
// the triangles drawn.
int32_t DrawEnvironmentPass(IDirect3DDevice8* device, qorScene* scene, CPMTemplate& model, CTemplateObject& object,
                            const Matrix4& world);
