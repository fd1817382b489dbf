// The images the bump-mapped water shows, rendered off screen: with reflections, the scene
// below the plane and the mirrored sky on one frame and the whole mirrored scene on the next;
// without them, the scene mirrored about the ground and its softened copy every other frame.
#include <cmath>

#include "core/CFrustum.h"
#include "core/DeviceMatrix.h"
#include "core/EngineSettings.h"
#include "core/Matrix4.h"
#include "core/qorScene.h"
#include "effects/EffectDevice.h"
#include "effects/qorWater.h"
#include "platform/d3dx/ID3DXRenderToSurface.h"
#include "render/PMDrawStates.h"

namespace {

constexpr D3DCOLOR kGroundReflectionClear = 0x00000005;
constexpr int kBlurCopies = 7;
constexpr float kBlurAngleStep = 0.7853981f;

void setIdentityTransforms(IDirect3DDevice8* device) {
  D3DMATRIX identity = ToD3DMatrix();
  for (D3DTRANSFORMSTATETYPE state : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) device->SetTransform(state, &identity);
}

// Two-component coordinates are read as (u, v, 1, 0): the third row shifts them.
void setTextureOffset(IDirect3DDevice8* device, float u, float v) {
  D3DMATRIX shift = ToD3DMatrix();
  shift._31 = u;
  shift._32 = v;
  device->SetTransform(D3DTS_TEXTURE0, &shift);
}

// Keeps the points where normalY x y - normalY x level >= 0; the scene's objects wholly on
// the other side are not drawn at all.
void setClipPlane(IDirect3DDevice8* device, qorScene* scene, float normalY, float level) {
  const float plane[4] = {0.0f, normalY, 0.0f, -normalY * level};
  device->SetClipPlane(0, plane);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  scene->GetFrustum()->SetClipPlane(Vec4(plane[0], plane[1], plane[2], plane[3]));
}

void clearTarget(IDirect3DDevice8* device, D3DCOLOR colour) {
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
}

void endClipping(IDirect3DDevice8* device, qorScene* scene) {
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  scene->GetFrustum()->ClearClipPlane();
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

}  // namespace

int32_t qorWater::RenderOffscreenPass(IDirect3DDevice8* device, qorScene* scene) {
  if (!m_reflection || !m_refraction || !m_skyReflection) return 0;
  if (ReadSetting(*scene, setting::kWaterRefl)) {
    m_phase = (m_phase - 1) & 1;
    if (m_underWater) return 0;
    if (m_phase == 0) {
      RenderRefraction(device, scene);
      RenderMirrored(device, scene, m_skyReflection, 0, true);
    } else {
      RenderMirrored(device, scene, m_reflection, scene->GetBGColor(), false);
    }
    return 0;
  }
  if (m_phase != 0) {
    m_phase = 0;
    return 0;
  }
  m_phase = 1;
  RenderMirrored(device, scene, m_reflection, kGroundReflectionClear, false);
  if (m_blurredReflection) RenderBlur(device, scene);
  // The surface's passes still read the refraction and the sky, which only reflection mode
  // draws: left as created they hold black and the whole sea shows black. Cleared as their own
  // passes clear them, they show what those passes give with nothing below the water and no
  // sun in the mirror.
  ClearTarget(device, scene, m_refraction, scene->GetBGColor());
  ClearTarget(device, scene, m_skyReflection, 0);
  m_skyImageDrawn = false;
  return 0;
}

void qorWater::ClearTarget(IDirect3DDevice8* device, qorScene* scene, IDirect3DTexture8* target, D3DCOLOR colour) {
  ID3DXRenderToSurface* renderer = scene->GetTempRenderTarget();
  IDirect3DSurface8* surface = nullptr;
  if (!BeginTarget(renderer, target, surface)) return;
  clearTarget(device, colour);
  renderer->EndScene();
  surface->Release();
}

bool qorWater::BeginTarget(ID3DXRenderToSurface* renderer, IDirect3DTexture8* target, IDirect3DSurface8*& surface) {
  surface = nullptr;
  if (!renderer || FAILED(target->GetSurfaceLevel(0, &surface))) return false;
  D3DVIEWPORT8 viewport{0, 0, m_targetWidth, m_targetHeight, 0.0f, 1.0f};
  if (SUCCEEDED(renderer->BeginScene(surface, &viewport))) return true;
  surface->Release();
  surface = nullptr;
  return false;
}

void qorWater::RenderRefraction(IDirect3DDevice8* device, qorScene* scene) {
  ID3DXRenderToSurface* renderer = scene->GetTempRenderTarget();
  IDirect3DSurface8* surface = nullptr;
  if (!BeginTarget(renderer, m_refraction, surface)) return;
  clearTarget(device, scene->GetBGColor());
  setClipPlane(device, scene, -1.0f, m_level);
  scene->SetRefractionPass(true);
  scene->Render(device, scene);
  scene->SetRefractionPass(false);
  endClipping(device, scene);
  renderer->EndScene();
  surface->Release();
}

void qorWater::RenderMirrored(IDirect3DDevice8* device, qorScene* scene, IDirect3DTexture8* target, D3DCOLOR clear,
                              bool skyOnly) {
  ID3DXRenderToSurface* renderer = scene->GetTempRenderTarget();
  IDirect3DSurface8* surface = nullptr;
  if (!BeginTarget(renderer, target, surface)) return;
  clearTarget(device, clear);
  Matrix4 view = scene->GetMatrix(qorScene::kMatrixView);
  Matrix4 mirror;
  mirror.Reflection(Vec3(0.0f, m_level, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
  scene->SetMatrix(qorScene::kMatrixView, mirror * view);
  scene->ApplyTransforms(device);
  setClipPlane(device, scene, 1.0f, m_level);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  scene->SetMirroredPass(true);
  scene->SetReflectionPass(skyOnly);
  int32_t drawn = scene->Render(device, scene);
  if (skyOnly) m_skyImageDrawn = drawn > 0;
  scene->SetReflectionPass(false);
  scene->SetMirroredPass(false);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  endClipping(device, scene);
  scene->SetMatrix(qorScene::kMatrixView, view);
  scene->ApplyTransforms(device);
  renderer->EndScene();
  surface->Release();
}

void qorWater::RenderBlur(IDirect3DDevice8* device, qorScene* scene) {
  ID3DXRenderToSurface* renderer = scene->GetTempTexture();
  IDirect3DSurface8* surface = nullptr;
  if (!BeginTarget(renderer, m_blurredReflection, surface)) return;
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  setIdentityTransforms(device);
  device->SetTexture(0, m_reflection);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(0.0f));
  device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  SetStageColour(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
  SetStageAlpha(device, 0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
  DisableStage(device, 1);
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
  device->SetStreamSource(0, m_quadBuffer, 5 * sizeof(float));
  // Half of the new image over what the target held, then seven faint copies around it.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);
  setTextureOffset(device, 0.0f, 1.0f / 200.0f);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF202020);
  for (int copy = 1; copy <= kBlurCopies; ++copy) {
    float angle = copy * kBlurAngleStep;
    setTextureOffset(device, std::sin(angle) / 220.0f, std::cos(angle) / 200.0f);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  renderer->EndScene();
  surface->Release();
  scene->ApplyTransforms(device);
}
