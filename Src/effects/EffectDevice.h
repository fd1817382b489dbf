#pragma once
// What the sky and the weather share in their device work: static buffers (write-only, in the
// pool that the scene's compatibility setting selects, registered under a tag and filled at
// once), and releasing interfaces.
#include <cstdint>
#include <vector>

#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3d8/d3d8.h"

class CSphereMesh;
class qorScene;

// The sky's passes: the view above the water and its mirror image from below; no refraction
// image unless under the water, and from below only the mirrored view.
bool IsSkyPass(const qorScene* scene, bool underWater);
// The passes a light is set for: no refraction image above the water, no mirror image below it.
bool IsSunLitPass(const qorScene* scene, bool underWater);

// Null when the buffer cannot be made or filled.
IDirect3DVertexBuffer8* CreateStaticVertexBuffer(IDirect3DDevice8* device, qorScene* scene, const char* tag,
                                                 const void* vertices, UINT bytes, DWORD fvf, DWORD usage);

// The vertices of a mesh in the buffer's own record.
template <typename Vertex>
IDirect3DVertexBuffer8* CreateStaticVertexBuffer(IDirect3DDevice8* device, qorScene* scene, const char* tag,
                                                 const std::vector<Vertex>& vertices, DWORD fvf, DWORD usage) {
  return CreateStaticVertexBuffer(device, scene, tag, vertices.data(), UINT(vertices.size() * sizeof(Vertex)), fvf,
                                  usage);
}

// The mesh's joined strip in 16-bit indices, usage write-only plus the scene's dynamic-buffer
// usage; `primitives` receives the strip's triangle count.
IDirect3DIndexBuffer8* CreateStripIndexBuffer(IDirect3DDevice8* device, qorScene* scene, const char* tag,
                                              const CSphereMesh& mesh, UINT* primitives);
