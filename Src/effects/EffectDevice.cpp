#include "effects/EffectDevice.h"

#include <cstring>

#include "core/qorScene.h"
#include "render/CSphereMesh.h"

namespace {

D3DPOOL poolOf(const qorScene* scene) {
  return scene->IsOptimizedForCompatibility() ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
}

template <typename Buffer>
bool fill(Buffer* buffer, const void* data, UINT bytes) {
  BYTE* target = nullptr;
  if (FAILED(buffer->Lock(0, bytes, &target, 0))) return false;
  std::memcpy(target, data, bytes);
  buffer->Unlock();
  return true;
}

}  // namespace

bool IsSkyPass(const qorScene* scene, bool underWater) {
  if (scene->IsRefractionPass() && !underWater) return false;
  return scene->IsMirroredPass() || !underWater;
}

bool IsSunLitPass(const qorScene* scene, bool underWater) {
  if (scene->IsRefractionPass() && !underWater) return false;
  return !(scene->IsMirroredPass() && underWater);
}

IDirect3DVertexBuffer8* CreateStaticVertexBuffer(IDirect3DDevice8* device, qorScene* scene, const char* tag,
                                                 const void* vertices, UINT bytes, DWORD fvf, DWORD usage) {
  IDirect3DVertexBuffer8* buffer = nullptr;
  if (bytes == 0 ||
      FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY | usage, fvf, poolOf(scene), &buffer)))
    return nullptr;
  scene->RegisterDeviceResource(tag, buffer);
  if (!fill(buffer, vertices, bytes)) ReleaseInterface(buffer);
  return buffer;
}

IDirect3DIndexBuffer8* CreateStripIndexBuffer(IDirect3DDevice8* device, qorScene* scene, const char* tag,
                                              const CSphereMesh& mesh, UINT* primitives) {
  std::vector<uint32_t> strip = mesh.BuildIndices(CSphereMesh::kJoinedStrip);
  if (strip.size() < 3) return nullptr;
  std::vector<uint16_t> indices(strip.begin(), strip.end());
  UINT bytes = UINT(indices.size() * sizeof(uint16_t));
  IDirect3DIndexBuffer8* buffer = nullptr;
  if (FAILED(device->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY | scene->GetVertexBufferUsage(), D3DFMT_INDEX16,
                                       poolOf(scene), &buffer)))
    return nullptr;
  scene->RegisterDeviceResource(tag, buffer);
  if (!fill(buffer, indices.data(), bytes)) {
    ReleaseInterface(buffer);
    return nullptr;
  }
  *primitives = UINT(indices.size()) - 2;
  return buffer;
}
