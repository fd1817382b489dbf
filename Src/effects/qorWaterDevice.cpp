// The water's device objects: the off-screen targets and their quad, the bump frames, the
// surface's buffers. All of them go with a device loss or a level switch and come back after.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/EngineSettings.h"
#include "core/StreamFile.h"
#include "core/qorScene.h"
#include "effects/MakeDuDvFromHeightMap.h"
#include "effects/qorWater.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/d3dx/ID3DXRenderToSurface.h"

namespace {

constexpr const char* kResourceTag = "qorWater";

// A full-target quad for identity transforms, as a two-triangle strip.
struct QuadVertex {
  float x, y, z, u, v;
};
// Strip order: the left edge upwards, then the right edge upwards. v runs down the image, so y = 1
// takes v = 0 and the picture stands upright.
constexpr QuadVertex kQuad[4] = {
    {-1.0f, -1.0f, 0.5f, 0.0f, 1.0f},
    {-1.0f, 1.0f, 0.5f, 0.0f, 0.0f},
    {1.0f, -1.0f, 0.5f, 1.0f, 1.0f},
    {1.0f, 1.0f, 0.5f, 1.0f, 0.0f},
};

// An empty result stands for every failure: no file, a failed seek, a size of 0 or a short read.
std::vector<unsigned char> readFile(const char* path) {
  std::vector<unsigned char> bytes;
  StreamFile* file = FileOpen(path, "rb");
  if (!file) return bytes;
  // Origin 2 is the end of the file, where the position gives the size; origin 0 goes back to the
  // start for reading.
  if (FileSeek(file, 0, 2) == 0) {
    long size = FileTell(file);
    if (size > 0 && FileSeek(file, 0, 0) == 0) {
      bytes.resize(static_cast<size_t>(size));
      if (FileRead(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
    }
  }
  FileClose(file);
  return bytes;
}

// A height map of a bump frame, in system memory; null when the file is missing or no picture.
IDirect3DTexture8* loadHeightMap(IDirect3DDevice8* device, int frame) {
  char path[64];
  std::snprintf(path, sizeof path, ".\\bumpmap\\bumpmap%02d_bump.tga", frame);
  std::vector<unsigned char> bytes = readFile(path);
  if (bytes.empty()) return nullptr;
  IDirect3DTexture8* texture = nullptr;
  // One level of 32-bit texels is what MakeDuDvFromHeightMap reads; system memory keeps them open
  // to a lock.
  if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT,
                                                 D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                 D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0, nullptr, nullptr, &texture)))
    return nullptr;
  return texture;
}

}  // namespace

// Leaves the simulation and its index list alone, so CreateSurfaceBuffers can build the surface's
// buffers again from them.
bool qorWater::ReleaseDeviceObjects() {
  ReleaseInterface(m_quadBuffer);
  ReleaseInterface(m_reflection);
  ReleaseInterface(m_blurredReflection);
  ReleaseInterface(m_refraction);
  ReleaseInterface(m_skyReflection);
  for (IDirect3DTexture8*& frame : m_bumpFrames) ReleaseInterface(frame);
  ReleaseSurfaceBuffers();
  return true;
}

void qorWater::ReleaseSurfaceBuffers() {
  ReleaseInterface(m_surfaceVB);
  ReleaseInterface(m_surfaceIB);
}

// Releases first and again on failure, so a half-built set is not kept. The quad and the targets
// are required, the bump frames are not. The surface's buffers are left to CreateSurfaceBuffers,
// as they need the indices of a built ocean.
bool qorWater::CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) {
  ReleaseDeviceObjects();
  if (!device || !CreateQuadBuffer(device, scene) || !CreateTargets(device, scene)) {
    ReleaseDeviceObjects();
    return false;
  }
  if (ReadSetting(*scene, setting::kEMBM)) LoadBumpFrames(device, scene);
  scene->LoadTexture(".\\Textures\\", "water\\ocean", -1);
  scene->LoadTexture(".\\Textures\\", "water\\foam", -1);
  m_phase = 0;
  return true;
}

bool qorWater::CreateQuadBuffer(IDirect3DDevice8* device, qorScene* scene) {
  if (FAILED(device->CreateVertexBuffer(sizeof kQuad, D3DUSAGE_WRITEONLY | scene->GetVertexBufferUsage(),
                                        D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_DEFAULT, &m_quadBuffer)))
    return false;
  scene->RegisterDeviceResource(kResourceTag, m_quadBuffer);
  BYTE* data = nullptr;
  // On failure the buffer stays in its member; CreateDeviceObjects releases it.
  if (FAILED(m_quadBuffer->Lock(0, sizeof kQuad, &data, 0))) return false;
  std::memcpy(data, kQuad, sizeof kQuad);
  m_quadBuffer->Unlock();
  return true;
}

bool qorWater::CreateTargets(IDirect3DDevice8* device, qorScene* scene) {
  ID3DXRenderToSurface* renderer = scene->GetTempRenderTarget();
  D3DXRTS_DESC desc{};
  if (!renderer || FAILED(renderer->GetDesc(&desc))) return false;
  UINT width = desc.Width, height = desc.Height, levels = 1;
  D3DFORMAT format = desc.Format;
  DWORD usage = D3DUSAGE_RENDERTARGET;
  // The check may change size, levels and format to what the device takes. If it fails for a
  // render target, plain textures are tried with the values as the first call left them.
  if (FAILED(D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, D3DPOOL_DEFAULT))) {
    usage = 0;
    if (FAILED(D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, D3DPOOL_DEFAULT)))
      return false;
  }
  // Keeps the renderer's own size, not the checked one, which can be different on a card that
  // takes only powers of two.
  m_targetWidth = desc.Width;
  m_targetHeight = desc.Height;
  std::vector<IDirect3DTexture8**> targets = {&m_reflection, &m_refraction, &m_skyReflection};
  // Without the blur setting this target stays null.
  if (ReadSetting(*scene, setting::kWaterBlur)) targets.push_back(&m_blurredReflection);
  for (IDirect3DTexture8** target : targets) {
    if (FAILED(device->CreateTexture(width, height, 1, usage, format, D3DPOOL_DEFAULT, target))) return false;
  }
  return true;
}

void qorWater::LoadBumpFrames(IDirect3DDevice8* device, qorScene* scene) {
  // A frame without a file stays null and the others still load, but one failed conversion drops
  // them all.
  for (int frame = 0; frame < kBumpFrames; ++frame) {
    IDirect3DTexture8* heights = loadHeightMap(device, frame);
    if (!heights) continue;
    m_bumpFrames[frame] = MakeDuDvFromHeightMap(device, heights);
    // The heights were only the input; the du/dv texture is a separate one.
    heights->Release();
    if (!m_bumpFrames[frame]) {
      // The card cannot take the slopes: the plain pass draws the water for the rest of the run.
      for (IDirect3DTexture8*& made : m_bumpFrames) ReleaseInterface(made);
      // CreateDeviceObjects reads this setting, so the frames are not tried again after a device
      // loss.
      scene->SetSetting(setting::kEMBM.key, "false");
      return;
    }
  }
}

bool qorWater::CreateSurfaceBuffers(IDirect3DDevice8* device, qorScene* scene) {
  // Existing buffers are kept. Init drops them through FreeSimulation, so a grid of another size
  // gets buffers of its own.
  if (m_surfaceVB && m_surfaceIB) return true;
  if (m_indices.empty()) return false;
  ReleaseSurfaceBuffers();
  // Default-pool buffers have to be released before a device reset, which ReleaseDeviceObjects
  // sees to; managed ones would survive it.
  D3DPOOL pool = scene->IsOptimizedForCompatibility() ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  auto indexBytes = static_cast<UINT>(m_indices.size() * sizeof(uint16_t));
  BYTE* data = nullptr;
  if (FAILED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, pool, &m_surfaceIB)) ||
      FAILED(m_surfaceIB->Lock(0, indexBytes, &data, 0))) {
    ReleaseSurfaceBuffers();
    return false;
  }
  // The indices depend on the grid and not on the camera, so they are written once here.
  std::memcpy(data, m_indices.data(), indexBytes);
  m_surfaceIB->Unlock();
  scene->RegisterDeviceResource(kResourceTag, m_surfaceIB);
  // A vertex takes 36 bytes: 256 x 256 of them need 65,536 x 36 = 2,359,296.
  auto vertexBytes = static_cast<UINT>(m_positions.size() * sizeof(WaterVertex));
  // Created without contents, since the vertices change with the waves and the camera. A failure
  // here gives up the index buffer too, so the next call starts afresh.
  if (FAILED(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kVertexFormat, pool, &m_surfaceVB))) {
    ReleaseSurfaceBuffers();
    return false;
  }
  scene->RegisterDeviceResource(kResourceTag, m_surfaceVB);
  return true;
}
