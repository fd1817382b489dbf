// One frame on the device: the cooperative-level test and reset, the water's off-screen pass,
// the scene render with its passes, the GUI and console, motion blur, Present.
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/DeviceMatrix.h"
#include "core/DynamicVertexBuffer.h"
#include "render/CLightManager.h"
#include "render/CPMTemplate.h"
#include "core/HitInfo.h"
#include "core/EngineSettings.h"
#include "effects/CFlowerManager.h"
#include "effects/CWeather.h"
#include "effects/qorWater.h"
#include "effects/tlSkyDome.h"
#include "gui/CGUIManager.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3dx/ID3DXRenderToSurface.h"
#include "core/qorScene.h"
#include "render/qorShadowManager.h"

namespace {

// Draws one frame, from the device test to Present, and returns a count of what was drawn.
// RenderFrame runs the shadow, light and water passes first, then draws the scene either straight
// to the back buffer or into a texture that is blended over the screen. Both routes share
// RenderSceneAndOverlay, which calls Render for the level and then adds the GUI and console.
// Render picks the sky-only, normal or mirrored pass from member flags. Device states outlive the
// pass that set them, so their order matters.
constexpr float kWaterProbeDepth = 1000.0f;
constexpr DWORD kTableFogCaps = D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG;

// Negative results mean nothing was drawn.
void addDrawn(int32_t& count, int32_t drawn) {
  if (drawn >= 0) count += drawn;
}

// The fraction is cut, not rounded: 0.5 gives 127.5 and so 127. Channels must lie in 0 to 1, as
// the mask keeps just the low eight bits.
D3DCOLOR opaque(float red, float green, float blue) {
  return 0xFF000000 | (static_cast<DWORD>(red * 255.0f) & 0xFF) << 16 | (static_cast<DWORD>(green * 255.0f) & 0xFF) << 8 |
         (static_cast<DWORD>(blue * 255.0f) & 0xFF);
}

// Leaves fog switched on, so a caller that wants it off must disable it afterwards. The floats go
// in as raw bits because SetRenderState takes a DWORD; in linear mode start and end set the ramp.
void setFog(IDirect3DDevice8* device, D3DCOLOR colour, float start, float end, float density) {
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGCOLOR, colour);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGSTART, FloatBits(start));
  device->SetRenderState(D3DRS_FOGEND, FloatBits(end));
  device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(density));
}

void setProjection(IDirect3DDevice8* device, qorScene* scene, const Matrix4& projection) {
  scene->SetMatrix(qorScene::kMatrixProjection, projection);
  SetDeviceTransform(device, D3DTS_PROJECTION, projection);
}

}  // namespace

// Returns 0 without drawing when there is no device, or when it is lost or waiting for a reset.
// Other failures of the test are logged and the frame goes on.
int32_t qorScene::RenderFrame() {
  if (!m_device) return 0;
  HRESULT cooperative = m_device->TestCooperativeLevel();
  if (FAILED(cooperative)) LogMessage(m_console, "TestCooperativeLevel failed");
  if (cooperative == D3DERR_DEVICELOST) {
    LogMessage(m_console, "Device lost");
    return 0;
  }
  if (cooperative == D3DERR_DEVICENOTRESET) {
    LogMessage(m_console, "Device not reset");
    ResetDevice();
    return 0;
  }
  m_passFlags = 3;
  // Has to come before the shadow and light passes, or they would run with last frame's projectors
  // and receivers still listed.
  ClearFrameLists();
  bool wire = ReadSetting(*this, setting::kWire);
  m_device->SetRenderState(D3DRS_FILLMODE, wire ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
  int32_t count = 0;
  if (m_level) {
    RenderShadowsAndLights();
    if (m_level->GetWater() && m_waterSeen) count = RenderWaterOffscreen(count);
  }
  PreparePostEffectForRecording();
  count += m_postEffectTexture ? RenderPostEffect() : RenderDirect();
  // The normal pass draws the sorted triangles but leaves them queued, so they are dropped here
  // for the next frame.
  ClearSortedTriangles();
  return count;
}

void qorScene::PreparePostEffectForRecording() {
  // Frames are captured from the post effect's pass, so recording needs it even without blur.
  if (m_recording && !m_postEffectTexture && !CreatePostEffect(m_device)) ReleasePostEffect();
  if (!m_recording && !m_motionBlur && m_postEffectTexture) ReleasePostEffect();
}

void qorScene::RenderShadowsAndLights() {
  if (m_shadowManager) m_shadowManager->Render(m_device, this);
  if (m_lightManager) m_lightManager->Render(m_device, this);
}

// Returns the water's own count, or the count handed in when the pass reports a negative result.
int32_t qorScene::RenderWaterOffscreen(int32_t count) {
  qorWater* water = m_level->GetWater();
  if (!ReadSetting(*this, setting::kWaterRefl)) {
    // Without reflections the water stands on the ground under the camera.
    HitInfo hit;
    Vec3 below = m_cameraPosition - Vec3(0.0f, kWaterProbeDepth, 0.0f);
    // A camera at y = 120 probes down to y = -880. When nothing is hit, the water keeps the level
    // it had.
    if (m_level->IntersectLine(hit, m_cameraPosition, below)) water->SetLevel(hit.point.y);
    setFog(m_device, 0xFF000000, 50.0f, 25000.0f, 1.0f);
    // setFog has just switched fog on, so this must follow it: the fog values are set, but fog is
    // off.
    m_device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  } else {
    water->SetLevel(0.0f);
    if (IsMotionBlurOn()) {
      if (m_fog.on) {
        setFog(m_device, opaque(m_fog.red, m_fog.green, m_fog.blue), m_fog.start, m_fog.end, m_fog.density);
      } else {
        m_device->SetRenderState(D3DRS_FOGENABLE, FALSE);
      }
    }
  }
  // The winding is flipped for the off-screen pass alone and goes back to D3DCULL_CCW, Direct3D's
  // default, right after it.
  if (IsMotionBlurOn()) m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  int32_t drawn = water->RenderOffscreenPass(m_device, this);
  if (IsMotionBlurOn()) m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  // Uses up the flag: the pass does not run again until something sets it.
  m_waterSeen = false;
  return drawn >= 0 ? drawn : count;
}

// The caller must have opened the scene already. The overlay turns the depth test off, and the
// post effect also turns depth writes off and blending on, so all three are set again here.
void qorScene::BeginFrameScene() {
  m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
  m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  DWORD flags = D3DCLEAR_ZBUFFER;
  // Clear fails when asked for a stencil that the depth buffer does not have, so the flag is added
  // for stencil shadows only.
  if (m_stencilShadows) flags |= D3DCLEAR_STENCIL;
  // Without a level nothing covers the last image: the overlays would draw over their own trails.
  if (m_clearColourEnabled || !m_level) flags |= D3DCLEAR_TARGET;
  m_device->Clear(0, nullptr, flags, m_clearColourEnabled ? m_clearColour : 0, 1.0f, 0);
}

// Must run between BeginScene and EndScene, on whichever target the caller set. The count leaves
// out the GUI and console.
int32_t qorScene::RenderSceneAndOverlay() {
  int32_t count = 0;
  BeginFrameScene();
  if (m_level) addDrawn(count, Render(m_device, this));
  m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
  if (!m_freeFly) m_guiManager->Render(m_device, this);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  m_console->Render(m_device, this);
  return count;
}

int32_t qorScene::RenderDirect() {
  m_device->BeginScene();
  int32_t count = RenderSceneAndOverlay();
  m_device->EndScene();
  m_device->Present(nullptr, nullptr, nullptr, nullptr);
  return count;
}

// Renders into the texture, then blends it over the back buffer. If the surface or its scene
// cannot be opened, the texture's earlier content is blended and the scene adds nothing to the
// count.
int32_t qorScene::RenderPostEffect() {
  IDirect3DSurface8* surface = nullptr;
  int32_t count = 0;
  if (SUCCEEDED(m_postEffectTexture->GetSurfaceLevel(0, &surface))) {
    if (SUCCEEDED(m_postEffectRTS->BeginScene(surface, &m_viewport))) {
      count = RenderSceneAndOverlay();
      m_postEffectRTS->EndScene();
    }
    surface->Release();
  }
  SetPostEffectStates();
  DWORD factor = BlendFactor();
  // The factor travels in the alpha byte: 127 gives 0x7FFFFFFF, so the new image weighs 127/255,
  // about half, against what the back buffer holds.
  m_device->SetRenderState(D3DRS_TEXTUREFACTOR, factor << 24 | 0xFFFFFF);
  m_device->BeginScene();
  if (m_recording) {
    DrawRecordedQuad(factor);
  } else {
    DrawPostEffectQuad();
    count += 2;
  }
  m_device->EndScene();
  if (m_recording) GrabAviFrame(m_device);
  m_device->Present(nullptr, nullptr, nullptr, nullptr);
  if (m_recording) return count;
  // The blended frame goes to the screen twice, so each present shows it over the last.
  m_device->BeginScene();
  DrawPostEffectQuad();
  count += 2;
  m_device->EndScene();
  m_device->Present(nullptr, nullptr, nullptr, nullptr);
  return count;
}

// Call it once a frame, since the first blended frame uses up its flag. After that MBALPHA sets
// the weight: 0.5 gives 127, and lower values leave longer trails.
DWORD qorScene::BlendFactor() {
  // Without motion blur the post effect only carries a recorded frame: opaque.
  if (!m_motionBlur) return 255;
  if (m_firstBlendFrame) {
    m_firstBlendFrame = false;
    return 255;
  }
  return static_cast<DWORD>(GetScriptGlobal("MBALPHA") * 255.0f) & 0xFF;
}

// The vertices are already in screen pixels, so no transform applies. The quad spans the
// configured video size and samples the viewport's part of the texture, one texel in from each
// edge.
void qorScene::DrawRecordedQuad(DWORD factor) {
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
  };
  D3DSURFACE_DESC texture{};
  m_postEffectTexture->GetLevelDesc(0, &texture);
  float width = static_cast<float>(ReadSetting(*this, setting::kVideoWidth));
  float height = static_cast<float>(ReadSetting(*this, setting::kVideoHeight));
  float textureWidth = static_cast<float>(texture.Width), textureHeight = static_cast<float>(texture.Height);
  // An 800-wide viewport in a 1024-wide texture gives uMax = 0.78125, and u then runs from 1/1024
  // to 799/1024.
  float uMax = static_cast<float>(m_viewport.Width) / textureWidth;
  float vMax = static_cast<float>(m_viewport.Height) / textureHeight;
  float du = 1.0f / textureWidth, dv = 1.0f / textureHeight;
  D3DCOLOR colour = factor << 24 | 0xFFFFFF;
  const Vertex quad[4] = {{0.0f, 0.0f, 0.0f, 1.0f, colour, du, dv},
                          {width, 0.0f, 0.0f, 1.0f, colour, uMax - du, dv},
                          {width, height, 0.0f, 1.0f, colour, uMax - du, vMax - dv},
                          {0.0f, height, 0.0f, 1.0f, colour, du, vMax - dv}};
  const WORD indices[6] = {0, 1, 2, 0, 2, 3};
  m_device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, quad, sizeof(Vertex));
}

// Colour comes from the texture and alpha from the texture factor, so one render state sets the
// blend. Call it after the scene is in the texture: the scene's passes change these states, and a
// texture must not be read while it is the render target.
void qorScene::SetPostEffectStates() {
  m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
  m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  m_device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
  m_device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(0.0f));
  m_device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  m_device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  m_device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  m_device->SetTexture(0, m_postEffectTexture);
  m_device->SetTexture(1, nullptr);
  const D3DMATRIX identity = ToD3DMatrix();
  for (D3DTRANSFORMSTATETYPE state : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) m_device->SetTransform(state, &identity);
}

// The stride of 20 bytes is three position floats and two texture floats. The stream is set on
// each call because the UP draw in DrawRecordedQuad clears stream 0.
void qorScene::DrawPostEffectQuad() {
  m_device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
  m_device->SetStreamSource(0, m_quadBuffer, 20);
  m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

int32_t qorScene::Render(IDirect3DDevice8* device, qorScene*) {
  for (auto& buffer : m_dynamicVB) {
    if (buffer) buffer->RequestDiscard();
  }
  CPMTemplate::SetCausticsEnabled(ReadSetting(*this, setting::kCaustics));
  bool waterRefl = ReadSetting(*this, setting::kWaterRefl);
  // Stays in force for the sky, the weather and the level objects; the passes below switch to the
  // scene projection later.
  setProjection(device, this, m_backgroundProjection);
  int32_t count = 0;
  if (!(m_mirroredPass && !waterRefl)) {
    if (m_skyDomeEnabled) addDrawn(count, m_skyDome->Render(device, this));
    if (m_weatherEnabled && m_weather) addDrawn(count, m_weather->Render(device, this));
    m_skyDome->ApplySunLight(this, device, IsCameraUnderWater());
  }
  // What the sky drew tells the water whether its sky image holds anything.
  if (m_reflectionPass) return count;
  ApplyFog(device);
  if (!m_mirroredPass && !m_refractionPass) return count + RenderNormalPass(device);
  // A mirrored pass without m_waterReflectCity ends with the sky, unless the refraction flag is
  // set too.
  if ((m_mirroredPass && m_waterReflectCity) || m_refractionPass) return count + RenderMirroredPass(device, waterRefl);
  return count;
}

void qorScene::ApplyFog(IDirect3DDevice8* device) {
  if ((m_caps.RasterCaps & kTableFogCaps) && m_fog.on) {
    setFog(device, opaque(m_fog.red, m_fog.green, m_fog.blue), m_fog.start, m_fog.end, m_fog.density);
  } else {
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  }
}

int32_t qorScene::RenderNormalPass(IDirect3DDevice8* device) {
  int32_t count = 0;
  RenderLevelObjects(device, count);
  std::vector<CPostRenderEntry*>& postRender = m_level->GetPostRenderList();
  // PostRender must not add to this list, since growing the vector would invalidate the running
  // loop.
  for (CPostRenderEntry* post : postRender) addDrawn(count, post->PostRender(device, this));
  postRender.clear();
  if (m_flowerManager) {
    int32_t flowers = m_flowerManager->Draw(device, this);
    if (flowers > 0) count += flowers;
  }
  if (m_shadowManager) m_shadowManager->ApplyShadows(device, this);
  setProjection(device, this, m_sceneProjection);
  qorWater* water = m_level->GetWater();
  if (water && water->IsRenderable()) addDrawn(count, water->Render(device, this));
  addDrawn(count, DrawProjectedReceivers(device));
  // Comes after the solid objects and the water because the triangles test depth but do not write
  // it. The result is not added to the count.
  DrawSortedTriangles(device);
  if (water) addDrawn(count, water->RenderGodRays(device, this));
  return count;
}

void qorScene::RenderLevelObjects(IDirect3DDevice8* device, int32_t& count) {
  // By index: an object's Render event may insert objects, which join the list at once and are
  // drawn in this pass too.
  for (size_t i = 0; i < m_level->GetObjectCount(); ++i) {
    CSceneObject* object = m_level->GetObjectAt(i);
    if (object->IsRenderable()) addDrawn(count, object->Render(device, this));
  }
}

int32_t qorScene::RenderMirroredPass(IDirect3DDevice8* device, bool waterRefl) {
  int32_t count = 0;
  if (m_waterReflectCity) {
    // By index: an object's Render event may make objects static.
    const std::vector<CSceneObject*>& statics = m_level->GetStaticObjects();
    for (size_t i = 0; i < statics.size(); ++i) {
      if (statics[i]->IsRenderable()) addDrawn(count, statics[i]->Render(device, this));
    }
  }
  if (waterRefl) RenderLevelObjects(device, count);
  setProjection(device, this, m_sceneProjection);
  DrawSortedTriangles(device);
  // Without this, triangles queued for the mirrored view would still be in the list when the main
  // view draws its own.
  ClearSortedTriangles();
  return count;
}
