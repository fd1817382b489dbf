/*
 * Sets device state around the drawing of template objects: it tints light 0 with an object's own
 * colour, turns off object lights, and draws an additive environment-map pass. The pass sets its
 * states, lets the model draw, then writes plain defaults to some of them for whatever is drawn
 * next.
 */
#include "render/PMDrawStates.h"

#include <algorithm>

#include "core/CTemplateObject.h"
#include "core/MathHelpers.h"
#include "core/qorScene.h"
#include "render/CLightManager.h"
#include "render/CPMTemplate.h"

namespace {

// A light-colour factor as the byte the light is scaled by.
DWORD colourByte(float c) {
  // Rounded to the nearest byte: 0.5 gives 128. The negated test below also sends NaN to 0.
  if (c >= 1.0f) return 255;
  if (!(c > 0.0f)) return 0;
  return static_cast<DWORD>(c * 255.0f + 0.5f);
}

}  // namespace

// Light 0 is read into m_saved before it is changed. The new light starts as a copy, so its type,
// direction and other fields stay, and only the red, green and blue of diffuse and ambient are
// replaced.
ObjectLight::ObjectLight(IDirect3DDevice8* device, const CTemplateObject& object) : m_device(device) {
  device->GetLight(0, &m_saved);
  D3DLIGHT8 light = m_saved;
  const float* colour = object.GetLightColor();
  float* diffuse[3] = {&light.Diffuse.r, &light.Diffuse.g, &light.Diffuse.b};
  float* ambient[3] = {&light.Ambient.r, &light.Ambient.g, &light.Ambient.b};
  for (int i = 0; i < 3; ++i) {
    // Going through a byte limits the factor to 0 to 1 in steps of 1/255; a full 1.0 gives 0.8
    // diffuse and 0.1 ambient.
    float byte = static_cast<float>(colourByte(colour[i]));
    *diffuse[i] = byte * 0.8f / 255.0f;
    *ambient[i] = byte * 0.1f / 255.0f;
  }
  device->SetLight(0, &light);
}

void DisableOwnLights(IDirect3DDevice8* device, qorScene* scene, const CTemplateObject& object) {
  CLightManager* lights = scene->GetLightManager();
  // An own light index of -1 means the object has no light, so there is nothing to turn off.
  if (lights && object.GetOwnLightIndex() != -1) lights->DisableObjectLights(device);
}

int32_t DrawEnvironmentPass(IDirect3DDevice8* device, qorScene* scene, CPMTemplate& model, CTemplateObject& object,
                            const Matrix4& world) {
  Matrix4 turn;
  // Three quarters of a full turn, 270 degrees, about the Y axis.
  turn.RotationY(kPi * 1.5f);
  Matrix4 reflection = scene->GetMatrix(qorScene::kMatrixCamera) * turn;
  // Only the rotation is copied: a reflection vector is a direction, so the camera's position must
  // not shift it.
  D3DMATRIX texture{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) texture.m[r][c] = reflection.m[r][c];
  texture.m[3][3] = 1.0f;
  device->SetTransform(D3DTS_TEXTURE0, &texture);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // One and one add the reflection to the colours already in the frame.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  SetStage(device, 0, D3DTSS_MAXMIPLEVEL, 0);
  SetStage(device, 0, D3DTSS_MIPMAPLODBIAS, 0);
  SetStage(device, 0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  SetStage(device, 0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  SetStage(device, 0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  SetStage(device, 0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
  SetStage(device, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
  SetModulateStages(device);
  SetStage(device, 1, D3DTSS_TEXCOORDINDEX, 1);
  SetStage(device, 1, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  SetStage(device, 1, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  scene->SetMatrix(qorScene::kMatrixWorld, world);
  scene->ApplyTransforms(device);
  // A failed draw returns a negative number and counts as no primitives.
  int32_t drawn = std::max(model.Draw(device, scene, &object, CPMTemplate::kDrawEnvironment), 0);
  // These are fixed values, not the ones found on entry; the blend factors and stage 0's mip
  // settings are not put back here.
  SetStage(device, 0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  SetStage(device, 0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  SetStage(device, 0, D3DTSS_TEXCOORDINDEX, 0);
  SetStage(device, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  return drawn;
}
