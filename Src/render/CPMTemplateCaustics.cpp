// Underwater caustics on the static path: an animated caustic texture added over the model's
// opaque batches while the camera is below the water, through a vertex shader that projects it,
// or without shaders as a dimmed lit pass.
#include <cmath>
#include <cstdio>

#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "render/CPMTemplate.h"
#include "render/CTexture.h"
#include "render/PMDrawStates.h"
#include "render/ShaderConstants.h"
#include "render/StaticPass.h"
#include "render/StaticVertex.h"
#include "render/VertexShaderLoading.h"

namespace {

// The loop runs from caust00 to caust30.
constexpr int32_t kCausticFrames = 31;

// Asks for hardware transform and lighting as well as vertex shaders of version 1 or later;
// otherwise the caustics take the fixed-function path.
bool hasShaders(const D3DCAPS8& caps) {
  return (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) && D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion) >= 1;
}

}  // namespace

int32_t CPMTemplate::CausticFrame(float elapsed) {
  // Steps 32 frames per unit of elapsed time and wraps at 31: 1.0 gives 32 % 31 = 1, and 2.5 gives
  // 80 % 31 = 18.
  return static_cast<int32_t>(static_cast<int64_t>(elapsed * 32.0f) % kCausticFrames);
}

// Reads light 0 from the device, so the light must be in place before the call.
void CPMTemplate::SetCausticsShaderConstants(StaticPass& pass) {
  IDirect3DDevice8* device = pass.device;
  ShaderMatrices m(device, pass.scene->GetMatrix(qorScene::kMatrixProjection));
  D3DLIGHT8 light{};
  device->GetLight(0, &light);
  Vec3 towards(-light.Direction.x, -light.Direction.y, -light.Direction.z);
  Matrix4 inverseWorld = m.world;
  inverseWorld.Invert();
  Matrix3 normalTransform;
  normalTransform.FromMatrix4(inverseWorld);
  // The inverse world matrix takes the direction towards the light into the model's space. It is
  // normalized before the transform and not after, so a scaled world matrix changes its length.
  Vec3 local = towards.Normalized().TransformMatrix3(normalTransform);
  float t = pass.scene->GetElapsedTime();
  float fogEnd = pass.scene->GetFog().end;
  const D3DCOLORVALUE& d = light.Diffuse;
  SetConstant(device, 0, 0, 0, 0, 0);
  SetConstant(device, 1, 1, 0.5f, 0.2f, 0.05f);
  SetConstantMatrix(device, 4, m.worldViewProjection);
  SetConstantMatrix(device, 8, m.worldView);
  SetConstantMatrix(device, 12, m.world);
  SetConstant(device, 19, local.x, local.y, local.z, 0);
  SetConstant(device, 20, towards.x, towards.y, towards.z, 0);
  if (pass.bump) {
    // With bump mapping the light is reduced to a grey of 0.4 times its mean: a diffuse of (0.9,
    // 0.6, 0.3) gives 0.24 in all four components. Without it the colour is kept at 0.3 strength:
    // (0.27, 0.18, 0.09).
    float a = (d.r + d.g + d.b) * 0.4f / 3.0f;
    SetConstant(device, 21, a, a, a, a);
  } else {
    SetConstant(device, 21, 0.3f * d.r, 0.3f * d.g, 0.3f * d.b, 0.3f);
  }
  SetConstant(device, 22, 0, 0, 0, 0);
  SetConstant(device, 23, 0.5f, fogEnd, 1.0f / (fogEnd - 1.0f), 1.0f / 128.0f);
  // The last two components swing with time, within 0.125 and 0.1 either way and a quarter turn
  // apart.
  SetConstant(device, 24, 0.0007f, 0.0007f, 0.125f * std::sin(t), 0.1f * std::cos(t));
  SetConstantMatrix(device, 28, m.projection);
}

// Adds the caustic texture over what is already drawn, for the opaque batches only. The vertex
// stride tells which layout the static buffer holds, and with it which of the two shaders fits.
int32_t CPMTemplate::DrawStaticCaustics(StaticPass& pass) {
  IDirect3DDevice8* device = pass.device;
  bool bumpLayout = m_staticStride == sizeof(BumpVertex);
  DWORD shader = kNoShader;
  if (hasShaders(pass.scene->GetCaps()))
    shader = GetGameShader(device, bumpLayout ? GameShader::kCaustics : GameShader::kCaustics2);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // One plus one is purely additive, so black texels leave the picture as it is.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  char name[16];
  std::snprintf(name, sizeof name, "caust%02ld", static_cast<long>(CausticFrame(pass.scene->GetElapsedTime())));
  pass.scene->LoadTexture(".\\textures\\caust\\", name, 0);
  CTexture* caustic = pass.scene->FindTexture(name);
  if (!caustic || !caustic->Bind(device, 0)) device->SetTexture(0, nullptr);
  SetConstant(device, 22, 0, 0, 0, 0);
  DWORD fogColour = 0, fogEnable = 0;
  device->GetRenderState(D3DRS_FOGCOLOR, &fogColour);
  device->GetRenderState(D3DRS_FOGENABLE, &fogEnable);
  // The pass is added to a picture that may already be fogged. Black fog fades the caustics out
  // with distance, where the scene's fog colour would be added a second time.
  device->SetRenderState(D3DRS_FOGCOLOR, 0);
  D3DLIGHT8 saved{};
  device->GetLight(0, &saved);
  // Without shaders the bump layout is drawn by its fixed-function view, its texture
  // coordinates in set 1.
  bool fixedBump = shader == kNoShader && bumpLayout;
  if (shader != kNoShader) {
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetStreamSource(0, m_staticVB, m_staticStride);
    device->SetVertexShader(shader);
    SetCausticsShaderConstants(pass);
    SetStageColour(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    SetStageAlpha(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    SetStage(device, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetStage(device, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  } else {
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    BindStaticBuffers(device);
    if (fixedBump) SetStage(device, 0, D3DTSS_TEXCOORDINDEX, 1);
    D3DLIGHT8 dimmed = saved;
    // A fifth of the summed channels: white light gives 0.6, which the 0.8 material below brings
    // down to 0.48.
    float grey = (saved.Diffuse.r + saved.Diffuse.g + saved.Diffuse.b) * 0.2f;
    dimmed.Diffuse = {grey, grey, grey, grey};
    dimmed.Specular = {0, 0, 0, 0};
    // Without ambient or specular, the light adds nothing to faces turned away from it.
    dimmed.Ambient = {0, 0, 0, 0};
    device->SetLight(0, &dimmed);
    D3DMATERIAL8 material{};
    material.Diffuse = {0.8f, 0.8f, 0.8f, 0.0f};
    device->SetMaterial(&material);
  }
  device->SetIndices(m_staticIB, 0);
  int32_t drawn = 0;
  for (const PMBatch& batch : m_batches)
    if (!batch.triangles.empty() && IsOpaqueBatch(batch)) drawn += DrawStaticBatch(device, batch);
  // Only the fixed-function branch replaced light 0, so only that branch puts it back.
  if (shader == kNoShader) device->SetLight(0, &saved);
  if (fixedBump) SetStage(device, 0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetRenderState(D3DRS_FOGCOLOR, fogColour);
  device->SetRenderState(D3DRS_FOGENABLE, fogEnable);
  // Fog returns to the values read above, but blending and lighting are simply switched off,
  // whatever they were on entry.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  return drawn;
}
