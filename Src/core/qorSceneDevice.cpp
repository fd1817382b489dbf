// The scene's side of the device: creating and releasing it, the device-dependent objects of the
// program around creation, loss and level switches, and the default render states.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <new>

#include "core/CConsole.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/DynamicVertexBuffer.h"
#include "render/CLightManager.h"
#include "render/CPMTemplate.h"
#include "render/CTexture.h"
#include "render/CVBManager.h"
#include "render/VertexShaderLoading.h"
#include "core/EngineSettings.h"
#include "effects/CFlowerManager.h"
#include "effects/CWeather.h"
#include "effects/qorWater.h"
#include "effects/tlSkyDome.h"
#include "gui/CGUIManager.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/d3dx/ID3DXMesh.h"
#include "platform/d3dx/ID3DXRenderToSurface.h"
#include "platform/win32/MessageQueue.h"
#include "core/qorLibErrors.h"
#include "core/qorScene.h"
#include "render/qorShadowManager.h"

namespace {

// Builds and tears down the scene's Direct3D 8 state. CreateDevice makes the device alone;
// CreateDeviceObjectsAll then builds the managers, the buffers, surfaces and render states, and
// last the objects of the current level. ReleaseAll undoes this and must run while the device
// still exists, so ReleaseDevice, CreateDevice and ResetDevice call it before they touch the
// device. Inside CreateDeviceObjects the steps feed each other: the depth surface is bound first,
// because later steps read its format back from the device. Failed Direct3D calls travel as
// ErrorDXFail, which CreateDevice and CreateDeviceObjects turn into false after releasing what was
// made.
constexpr const char* kSourceFile = ".\\Src\\qorScene";
constexpr UINT kDynamicBufferCapacity = 3072;
// Motion blur is dropped for wider targets; exactly 800 pixels still keeps it.
constexpr UINT kMotionBlurMaxWidth = 800;

// Evaluates the call once and throws on failure, with the line of the use and not of this macro.
// Since it leaves the function at once, local COM references have to be released before it, which
// is why some callers store the HRESULT, release, and check afterwards.
#define CHECK_DX(call)                                                                         \
  do {                                                                                         \
    HRESULT checked = (call);                                                                  \
    if (FAILED(checked)) throw qorLib::ErrorDXFail(static_cast<uint32_t>(checked), kSourceFile, __LINE__); \
  } while (0)

// A vertex of the full-screen quad: position and one texture coordinate pair.
struct QuadVertex {
  // Five floats, 20 bytes: the layout D3DFVF_XYZ | D3DFVF_TEX1 describes, so the fields can't be
  // reordered or extended without changing the FVF of the quad buffer.
  float x, y, z, u, v;
};

// Gives D3DFMT_UNKNOWN when no depth surface is bound, since the description starts zeroed and
// that format is 0. Useful answers therefore need CreateDepthStencil to have run.
D3DFORMAT depthFormatOf(IDirect3DDevice8* device) {
  IDirect3DSurface8* depth = nullptr;
  D3DSURFACE_DESC desc{};
  if (SUCCEEDED(device->GetDepthStencilSurface(&depth))) {
    depth->GetDesc(&desc);
    depth->Release();
  }
  return desc.Format;
}

// The formats of the render target in use.
D3DSURFACE_DESC renderTargetDesc(IDirect3DDevice8* device) {
  IDirect3DSurface8* target = nullptr;
  CHECK_DX(device->GetRenderTarget(&target));
  D3DSURFACE_DESC desc{};
  HRESULT result = target->GetDesc(&desc);
  // Released before the check, so that a failed GetDesc doesn't leak the reference GetRenderTarget
  // added.
  target->Release();
  CHECK_DX(result);
  return desc;
}

}  // namespace

// Bad arguments throw ErrorInvalidParam, while a device that can't be created gives false with
// m_device null. The previous device is released before the arguments are looked at, so it is gone
// in both cases. No device objects are made here; that is left to CreateDeviceObjectsAll.
bool qorScene::CreateDevice(IDirect3D8* d3d, const D3DPRESENT_PARAMETERS& params, UINT adapter, DWORD behaviour) {
  ReleaseAll();
  ReleaseInterface(m_device);
  if (!d3d) throw qorLib::ErrorInvalidParam("PDIRECT3D8 == 0", kSourceFile, __LINE__);
  if (adapter >= d3d->GetAdapterCount()) throw qorLib::ErrorInvalidParam("Adapter number is too large", kSourceFile, __LINE__);
  m_presentParams = params;
  // The runtime must not make a depth buffer of its own: CreateDepthStencil picks the format and
  // binds one later. ResetDevice reuses these parameters, so the same holds after a reset.
  m_presentParams.EnableAutoDepthStencil = FALSE;
  m_presentParams.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  try {
    CHECK_DX(d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, params.hDeviceWindow, behaviour, &m_presentParams, &m_device));
    // The behaviour flags kept here are what GetVertexBufferUsage reads later.
    CHECK_DX(m_device->GetCreationParameters(&m_creationParams));
  } catch (const qorLib::ErrorDXFail&) {
    ReleaseDeviceObjects();
    ReleaseInterface(m_device);
    return false;
  }
  return true;
}

// Vertex shaders are deleted through the device, so the objects go first and the device last.
void qorScene::ReleaseDevice() {
  ReleaseAll();
  ReleaseInterface(m_device);
}

// Also drops what ReleaseDeviceObjects leaves alone: the capture surface, the objects of every
// level and template, and the shadow, light and flower managers. Clearing the flag at the end
// keeps ResetDevice from releasing a second time.
bool qorScene::ReleaseAll() {
  ReleaseAviSurface();
  for (const auto& [name, modelTemplate] : m_templates) modelTemplate->ReleaseDeviceObjects();
  for (const auto& [name, level] : m_levels) ReleaseLevelObjects(level.get());
  m_shadowManager.reset();
  m_lightManager.reset();
  m_flowerManager.reset();
  ReleaseDeviceObjects();
  m_deviceObjectsValid = false;
  return true;
}

// Can be called repeatedly and on a half-built set, because handles and pointers are cleared as
// they are released; CreateDeviceObjects relies on that both before it starts and when it fails.
// The game, weather and console may be null, but the sky dome and GUI manager must exist. The
// shadow and light managers are left alone, since CreateDeviceObjectsAll has just built them when
// this runs.
bool qorScene::ReleaseDeviceObjects() {
  if (m_game) m_game->ReleaseDeviceObjects();
  m_skyDome->ReleaseDeviceObjects();
  m_guiManager->ReleaseDeviceObjects();
  if (m_weather) m_weather->ReleaseDeviceObjects();
  if (m_console) m_console->ReleaseDeviceObjects();
  for (const auto& [name, texture] : m_textures) texture->ReleaseDeviceObjects();
  for (auto& buffer : m_dynamicVB) buffer.reset();
  for (DWORD& shader : m_vertexShaders) {
    // Zero marks an empty slot. The handle is cleared even without a device, so a stale one can't
    // be deleted through a later device.
    if (shader && m_device) m_device->DeleteVertexShader(shader);
    shader = 0;
  }
  ReleaseGameShaders(m_device);
  m_sortedTriangles.Free();
  m_projectors = {};
  m_shadowReceivers = {};
  ReleasePostEffect();
  ReleaseInterface(m_sphereMesh);
  ReleaseInterface(m_tempRenderTarget);
  ReleaseInterface(m_tempTexture);
  // Replaced, not just dropped, so the scene has an empty manager again as soon as the old one is
  // gone.
  m_vbManager = std::make_unique<CVBManager>();
  return true;
}

void qorScene::ReleasePostEffect() {
  ReleaseInterface(m_postEffectTexture);
  ReleaseInterface(m_postEffectRTS);
  ReleaseInterface(m_quadBuffer);
}

// The managers have to exist before CreateDeviceObjects, which hands them the device, and before
// the level's objects are created. The valid flag is set only once everything has succeeded; a
// null device or a failed step returns false with it unset.
bool qorScene::CreateDeviceObjectsAll() {
  // Resetting first destroys the old managers before the new ones are constructed; assigning alone
  // would have both alive for a moment.
  m_shadowManager.reset();
  m_lightManager.reset();
  m_shadowManager = std::make_unique<qorShadowManager>(ReadShadowSlots(*this, setting::kMaxDecaledShadows),
                                                       ReadShadowSlots(*this, setting::kMaxProjectedShadows));
  m_lightManager = std::make_unique<CLightManager>();
  if (!CreateDeviceObjects(m_device, this)) return false;
  if (m_level) CreateLevelDeviceObjects();
  m_deviceObjectsValid = true;
  return true;
}

// Needs m_level and both managers to be set, as CreateDeviceObjectsAll ensures. The name map is
// emptied and refilled object by object, so a rebuild after a reset leaves no entries from the
// previous pass. Water and sky are optional. The shadow status and the light manager's final step
// come after all of them have been created.
void qorScene::CreateLevelDeviceObjects() {
  m_level->ClearNameMap();
  for (const CLevel::ObjectEntry& entry : m_level->GetObjects()) {
    entry.object->CreateDeviceObjects(m_device, this);
    m_level->RegisterName(entry.object);
  }
  if (qorWater* water = m_level->GetWater()) water->CreateDeviceObjects(m_device, this);
  if (CSceneObject* sky = m_level->GetSky()) sky->CreateDeviceObjects(m_device, this);
  m_shadowManager->LogStatus(this);
  m_lightManager->FinishAllocation(this);
  m_flowerManager = std::make_unique<CFlowerManager>();
  m_flowerManager->Init(m_device, this);
}

// The scene parameter is ignored: the scene passes itself on to the others. A null device gives
// false after the old objects have been released. A Direct3D failure in any step releases
// everything made so far and gives false, while other exceptions pass through.
bool qorScene::CreateDeviceObjects(IDirect3DDevice8* device, qorScene*) {
  ReleaseDeviceObjects();
  if (!device) return false;
  try {
    m_stencilShadows = ReadSetting(*this, setting::kStencilShadows);
    m_motionBlur = ReadSetting(*this, setting::kMotionBlur);
    m_waterReflectCity = ReadSetting(*this, setting::kWaterReflectCity);
    LogMessage(m_console, "There is %uKb of video memory", device->GetAvailableTextureMem() / 1024);
    D3DSURFACE_DESC target = renderTargetDesc(device);
    m_viewport = {0, 0, target.Width, target.Height, 0.0f, 1.0f};
    // Decided before CreatePostEffect, so a wide target never allocates the blur texture. At 1024
    // pixels wide, for instance, m_motionBlur becomes false whatever the setting says.
    if (target.Width > kMotionBlurMaxWidth) m_motionBlur = false;
    CreateDepthStencil(device);
    // CreatePostEffect reports failure by its result and may leave some of its objects behind. The
    // catch below doesn't see that, so the cleanup is repeated here.
    if (m_motionBlur && !CreatePostEffect(device)) {
      ReleaseDeviceObjects();
      return false;
    }
    CreateTempRenderTargets(device);
    CHECK_DX(D3DXCreateSphere(device, 1.0f, 8, 8, &m_sphereMesh, nullptr));
    DWORD* attributes = nullptr;
    // Puts every face into attribute group 0, so drawing subset 0 draws the whole sphere.
    CHECK_DX(m_sphereMesh->LockAttributeBuffer(0, &attributes));
    std::fill(attributes, attributes + m_sphereMesh->GetNumFaces(), 0);
    m_sphereMesh->UnlockAttributeBuffer();
    CreateDynamicBuffers(device);
    if (m_console) m_console->CreateDeviceObjects(device, this);
    if (m_shadowManager) m_shadowManager->CreateDeviceObjects(device, this);
    if (m_lightManager) m_lightManager->CreateDeviceObjects(device, this);
    if (m_skyDomeEnabled) m_skyDome->CreateDeviceObjects(device, this);
    if (m_weatherEnabled && m_weather) m_weather->CreateDeviceObjects(device, this);
    // Fills m_caps as well, so the capabilities are up to date by the time the game creates its
    // objects.
    ApplyDefaultRenderStates(device);
    if (m_game) m_game->CreateDeviceObjects(device, this);
  } catch (const qorLib::ErrorDXFail&) {
    ReleaseDeviceObjects();
    return false;
  }
  return true;
}

// Chooses the first depth format the adapter supports together with the current render target,
// then binds a new surface of that format beside the existing colour target. Throws when no
// candidate fits.
void qorScene::CreateDepthStencil(IDirect3DDevice8* device) {
  IDirect3D8* d3d = nullptr;
  CHECK_DX(device->GetDirect3D(&d3d));
  D3DDEVICE_CREATION_PARAMETERS creation{};
  device->GetCreationParameters(&creation);
  D3DDISPLAYMODE desktop{};
  HRESULT result = d3d->GetAdapterDisplayMode(creation.AdapterOrdinal, &desktop);
  D3DSURFACE_DESC target = renderTargetDesc(device);
  D3DFORMAT chosen = D3DFMT_UNKNOWN;
  // Order is preference. With stencil shadows the search starts at index 0 with D24S8; without
  // them it starts at index 1, so D32 and D24X8 come first and D24S8 is reached only at index 3.
  const D3DFORMAT kCandidates[] = {D3DFMT_D24S8, D3DFMT_D32,    D3DFMT_D24X8, D3DFMT_D24S8,
                                   D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1};
  // The leading D24S8 is tried only for stencil shadows.
  for (size_t i = m_stencilShadows ? 0 : 1; i < std::size(kCandidates) && chosen == D3DFMT_UNKNOWN; ++i) {
    D3DFORMAT candidate = kCandidates[i];
    // Two separate questions: whether the adapter can use the format for depth at all in this
    // display mode, and whether it can be paired with the render target's colour format. The first
    // candidate to pass both ends the loop.
    if (SUCCEEDED(d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, desktop.Format,
                                         D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, candidate)) &&
        SUCCEEDED(d3d->CheckDepthStencilMatch(creation.AdapterOrdinal, creation.DeviceType,
                                              desktop.Format, target.Format, candidate)))
      chosen = candidate;
  }
  // The display mode result is checked only now, so the interface is released whether or not that
  // call worked.
  d3d->Release();
  CHECK_DX(result);
  if (chosen == D3DFMT_UNKNOWN) throw qorLib::ErrorDXFail(static_cast<uint32_t>(D3DERR_NOTFOUND), kSourceFile, __LINE__);
  IDirect3DSurface8* depth = nullptr;
  // Size and multisample type are copied from the colour target, because Direct3D requires the
  // depth surface to suit the target it is bound with.
  CHECK_DX(device->CreateDepthStencilSurface(target.Width, target.Height, chosen, target.MultiSampleType, &depth));
  IDirect3DSurface8* colour = nullptr;
  // SetRenderTarget takes colour and depth together, so the current colour surface is fetched and
  // set again unchanged. The result is held until both references are released.
  result = device->GetRenderTarget(&colour);
  if (SUCCEEDED(result)) result = device->SetRenderTarget(colour, depth);
  // The device keeps both bound; the scene keeps no reference of its own.
  ReleaseInterface(colour);
  depth->Release();
  CHECK_DX(result);
}

// Makes the texture, the render-to-surface helper and the full-screen quad for motion blur.
// Returns false at the first failure without releasing anything, which is left to the caller.
// Needs m_viewport set and the depth surface bound.
bool qorScene::CreatePostEffect(IDirect3DDevice8* device) {
  UINT width = m_viewport.Width, height = m_viewport.Height, levels = 1;
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  DWORD usage = D3DUSAGE_RENDERTARGET;
  if (FAILED(D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, D3DPOOL_DEFAULT))) {
    // Second attempt, as a plain texture without render target usage. The check may adjust width,
    // height and format in place, so the values passed on are the ones it settled on.
    usage = 0;
    if (FAILED(D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, D3DPOOL_DEFAULT)))
      return false;
  }
  if (FAILED(device->CreateTexture(width, height, 1, usage, format, D3DPOOL_DEFAULT, &m_postEffectTexture)))
    return false;
  D3DSURFACE_DESC top{};
  m_postEffectTexture->GetLevelDesc(0, &top);
  // The texture may come out larger than asked, for example 1024 by 1024 for an 800 by 600
  // viewport on hardware that wants powers of two, but a smaller one couldn't hold the frame texel
  // for pixel.
  if (top.Width < m_viewport.Width || top.Height < m_viewport.Height) return false;
  if (FAILED(D3DXCreateRenderToSurface(device, top.Width, top.Height, top.Format, TRUE, depthFormatOf(device),
                                       &m_postEffectRTS)))
    return false;
  if (FAILED(device->CreateVertexBuffer(4 * sizeof(QuadVertex), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1,
                                          D3DPOOL_DEFAULT, &m_quadBuffer)))
    return false;
  float w = static_cast<float>(m_viewport.Width), h = static_cast<float>(m_viewport.Height);
  // Coordinates are divided by the texture's size, as the frame may fill only part of it. With 800
  // pixels in a 1024 texture, u runs from -0.5/1024 to 800.5/1024, which is 801 texels, while x
  // runs from -1.0025 to 1, which is 801 pixels: still one texel for each pixel. The corners are
  // in triangle strip order.
  float tw = static_cast<float>(top.Width), th = static_cast<float>(top.Height);
  // Half-texel offsets put texel centres on pixel centres.
  const QuadVertex quad[4] = {
      {-1.0f - 2.0f / w, -1.0f, 0.5f, -0.5f / tw, (h + 0.5f) / th},
      {-1.0f - 2.0f / w, 1.0f + 2.0f / h, 0.5f, -0.5f / tw, -0.5f / th},
      {1.0f, -1.0f, 0.5f, (w + 0.5f) / tw, (h + 0.5f) / th},
      {1.0f, 1.0f + 2.0f / h, 0.5f, (w + 0.5f) / tw, -0.5f / th},
  };
  BYTE* data = nullptr;
  if (FAILED(m_quadBuffer->Lock(0, sizeof quad, &data, 0))) return false;
  std::memcpy(data, quad, sizeof quad);
  m_quadBuffer->Unlock();
  // The new texture holds no earlier frame to blend with, so the flag is raised each time it is
  // created.
  m_firstBlendFrame = true;
  return true;
}

// Makes two render-to-surface helpers of the same size and colour format, the first with a depth
// buffer and the second without; m_tempTexture is such a helper too, not a texture. Must follow
// CreateDepthStencil and CreatePostEffect, whose formats it picks up.
void qorScene::CreateTempRenderTargets(IDirect3DDevice8* device) {
  UINT width = static_cast<UINT>(ReadSetting(*this, setting::kTempRSWidth));
  UINT height = static_cast<UINT>(ReadSetting(*this, setting::kTempRSHeight));
  D3DFORMAT colour = D3DFMT_UNKNOWN;
  if (m_postEffectTexture) {
    D3DSURFACE_DESC top{};
    m_postEffectTexture->GetLevelDesc(0, &top);
    colour = top.Format;
  } else {
    colour = renderTargetDesc(device).Format;
  }
  D3DFORMAT depth = depthFormatOf(device);
  CHECK_DX(D3DXCreateRenderToSurface(device, width, height, colour, TRUE, depth, &m_tempRenderTarget));
  CHECK_DX(D3DXCreateRenderToSurface(device, width, height, colour, FALSE, D3DFMT_UNKNOWN, &m_tempTexture));
}

void qorScene::CreateDynamicBuffers(IDirect3DDevice8* device) {
  // The row number is the index into m_dynamicVB, so the order matters. Each stride must equal the
  // size its FVF implies: 12 bytes for position, 12 for a normal, 4 for a colour and 8 for each
  // texture pair. Position, normal and two pairs give 12 + 12 + 16 = 40.
  static const struct {
    UINT stride;
    DWORD fvf;
  } kFormats[kDynamicBufferCount] = {
      {12, D3DFVF_XYZ},
      {24, D3DFVF_XYZ | D3DFVF_NORMAL},
      {32, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1},
      {40, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2},
      {24, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1},
      {24, D3DFVF_XYZ | D3DFVF_SPECULAR | D3DFVF_TEX1},
      {32, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2},
      {36, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1},
      {36, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_SPECULAR | D3DFVF_TEX1},
  };
  DWORD usage = GetVertexBufferUsage();
  for (int i = 0; i < kDynamicBufferCount; ++i) {
    m_dynamicVB[i].reset(new (std::nothrow) DynamicVertexBuffer(device, kFormats[i].fvf, kFormats[i].stride, usage,
                                                                kDynamicBufferCapacity));
    // A failed allocation yields null here, not std::bad_alloc, and is rethrown as ErrorDXFail so
    // that the catch in CreateDeviceObjects cleans up.
    if (!m_dynamicVB[i])
      throw qorLib::ErrorDXFail(static_cast<uint32_t>(D3DERR_INVALIDCALL), kSourceFile, __LINE__);
  }
}

// Puts the defaults back on the existing device. Throws ErrorDXFail without a device or when a
// state is refused, and nothing here catches it.
void qorScene::SetDefaultRenderStates() {
  if (!m_device) throw qorLib::ErrorDXFail(static_cast<uint32_t>(D3DERR_INVALIDDEVICE), kSourceFile, __LINE__);
  ApplyDefaultRenderStates(m_device);
}

// Refreshes m_caps first, because the dither choice, the maximum point size and the number of
// texture stages all come from it.
void qorScene::ApplyDefaultRenderStates(IDirect3DDevice8* device) {
  CHECK_DX(device->GetDeviceCaps(&m_caps));
  D3DDISPLAYMODE mode{};
  device->GetDisplayMode(&mode);
  bool sixteenBit = mode.Format == D3DFMT_R5G6B5 || mode.Format == D3DFMT_X1R5G5B5;
  // Dithering is switched on only when the display mode is one of the two 16-bit formats and the
  // device supports it.
  bool dither = sixteenBit && (m_caps.RasterCaps & D3DPRASTERCAPS_DITHER);
  D3DDEVICE_CREATION_PARAMETERS creation{};
  device->GetCreationParameters(&creation);
  bool software = (creation.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
  // Built anew on each call, since a few values depend on the device. States that hold floats go
  // through FloatBits because SetRenderState takes a DWORD and expects the float's bit pattern,
  // not a converted integer. The colour write mask 15 is 1 + 2 + 4 + 8, all four channels.
  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } kStates[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRS_LINEPATTERN, 0},
      {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_ALPHATESTENABLE, FALSE},
      {D3DRS_LASTPIXEL, TRUE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_DITHERENABLE, static_cast<DWORD>(dither)},
      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_FOGENABLE, FALSE},
      {D3DRS_SPECULARENABLE, FALSE},
      {D3DRS_FOGCOLOR, 0},
      {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
      {D3DRS_FOGSTART, FloatBits(0.0f)},
      {D3DRS_FOGEND, FloatBits(0.0f)},
      {D3DRS_FOGDENSITY, FloatBits(0.0f)},
      {D3DRS_EDGEANTIALIAS, 0},
      {D3DRS_ZBIAS, 0},
      {D3DRS_RANGEFOGENABLE, 0},
      {D3DRS_STENCILENABLE, 0},
      {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
      {D3DRS_STENCILREF, 0},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
      {D3DRS_TEXTUREFACTOR, 0},
      {D3DRS_WRAP0, 0},
      {D3DRS_WRAP1, 0},
      {D3DRS_WRAP2, 0},
      {D3DRS_WRAP3, 0},
      {D3DRS_WRAP4, 0},
      {D3DRS_WRAP5, 0},
      {D3DRS_WRAP6, 0},
      {D3DRS_WRAP7, 0},
      {D3DRS_CLIPPING, TRUE},
      {D3DRS_LIGHTING, FALSE},
      {D3DRS_AMBIENT, 0xFFFFFFFF},
      {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
      {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_LOCALVIEWER, FALSE},
      {D3DRS_NORMALIZENORMALS, TRUE},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
      {D3DRS_CLIPPLANEENABLE, 0},
      {D3DRS_SOFTWAREVERTEXPROCESSING, static_cast<DWORD>(software)},
      {D3DRS_POINTSIZE, FloatBits(1.0f)},
      {D3DRS_POINTSIZE_MIN, FloatBits(0.0f)},
      {D3DRS_POINTSIZE_MAX, FloatBits(m_caps.MaxPointSize)},
      {D3DRS_POINTSPRITEENABLE, FALSE},
      {D3DRS_POINTSCALEENABLE, FALSE},
      {D3DRS_POINTSCALE_A, FloatBits(0.0f)},
      {D3DRS_POINTSCALE_B, FloatBits(0.0f)},
      {D3DRS_POINTSCALE_C, FloatBits(0.0f)},
      {D3DRS_MULTISAMPLEANTIALIAS, FALSE},
      {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
      {D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_CONTINUOUS},
      {D3DRS_PATCHSEGMENTS, FloatBits(0.0f)},
      {D3DRS_DEBUGMONITORTOKEN, D3DDMT_DISABLE},
      {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
      {D3DRS_COLORWRITEENABLE, 15},
      {D3DRS_TWEENFACTOR, FloatBits(0.0f)},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
  };
  for (const auto& state : kStates) CHECK_DX(device->SetRenderState(state.state, state.value));
  SetTextureStageDefaults(device);
  // Applies the scene's stored field of view and clip planes again along with the defaults.
  SetFOVAndClipPlanes(m_fov, m_near, m_far);
  device->ShowCursor(FALSE);
  device->SetCursorProperties(0, 0, nullptr);
}

// Stage 0 passes its texture's colour and alpha straight through, and the later stages are
// disabled. Each stage reads the texture coordinate set of its own number, so stage 1 uses set 1
// once it is enabled. Relies on m_caps having been filled by ApplyDefaultRenderStates.
void qorScene::SetTextureStageDefaults(IDirect3DDevice8* device) {
  for (DWORD stage = 0; stage < m_caps.MaxTextureBlendStages; ++stage) {
    // Also makes the device let go of the reference it holds on a bound texture.
    CHECK_DX(device->SetTexture(stage, nullptr));
    bool first = stage == 0;
    const struct {
      D3DTEXTURESTAGESTATETYPE type;
      DWORD value;
    } kStageStates[] = {
        {D3DTSS_COLOROP, first ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE},
        {D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {D3DTSS_COLORARG2, D3DTA_CURRENT},
        {D3DTSS_ALPHAOP, first ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE},
        {D3DTSS_ALPHAARG1, static_cast<DWORD>(first ? D3DTA_TEXTURE : D3DTA_DIFFUSE)},
        {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
        {D3DTSS_MINFILTER, D3DTEXF_LINEAR},
        {D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
        {D3DTSS_MIPFILTER, D3DTEXF_LINEAR},
        {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
        {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
        {D3DTSS_ADDRESSW, D3DTADDRESS_WRAP},
        {D3DTSS_TEXCOORDINDEX, stage},
        {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
        {D3DTSS_MIPMAPLODBIAS, FloatBits(0.0f)},
    };
    for (const auto& state : kStageStates) CHECK_DX(device->SetTextureStageState(stage, state.type, state.value));
  }
}

// Direct3D refuses a reset while resources in the default pool are alive, so they are released
// first, unless the flag shows that this has already happened. A failed reset is treated as fatal:
// the registered resources are logged by name and pointer and the program is asked to quit.
bool qorScene::ResetDevice() {
  if (m_deviceObjectsValid) ReleaseAll();
  // Reset may write to the structure it is given, so it gets a copy and m_presentParams stays as
  // CreateDevice left it.
  D3DPRESENT_PARAMETERS params = m_presentParams;
  if (FAILED(m_device->Reset(&params))) {
    LogMessage(m_console, "Failed to reset");
    for (const auto& [resource, name] : m_deviceResources) LogMessage(m_console, "%s  = %p", name.c_str(), resource);
    PostQuitMessage(0);
    return false;
  }
  CreateDeviceObjectsAll();
  return true;
}

// Needs the creation parameters stored by CreateDevice. Software processing is requested only when
// the device has the software flag and not the hardware one, so a device created with mixed
// processing alone doesn't get it.
DWORD qorScene::GetVertexBufferUsage() const {
  DWORD usage = ReadSetting(*this, setting::kDynamicVB) ? D3DUSAGE_DYNAMIC : 0;
  DWORD behaviour = m_creationParams.BehaviorFlags;
  if ((behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) && !(behaviour & D3DCREATE_HARDWARE_VERTEXPROCESSING))
    usage |= D3DUSAGE_SOFTWAREPROCESSING;
  return usage;
}

bool qorScene::IsOptimizedForCompatibility() const {
  std::string value = ReadSetting(*this, setting::kOptimizeFor);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a plain char may hold. Only case is ignored: "Compatibility" matches, the same
  // word with a trailing space doesn't.
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value == "compatibility";
}
