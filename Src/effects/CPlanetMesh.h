#pragma once
// The one sphere that every planet of the sky is drawn with: radius 20, 16 segments around and
// 16 rings from pole to pole, with normals for the planet light and a texture coordinate pair
// whose u runs once around (it needs texture wrapping across the closing segment).
#include <cstdint>

#include "platform/d3d8/d3d8.h"

class qorScene;

class CPlanetMesh {
 public:
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

  CPlanetMesh() = default;
  virtual ~CPlanetMesh();
  CPlanetMesh(const CPlanetMesh&) = delete;
  CPlanetMesh& operator=(const CPlanetMesh&) = delete;

  virtual void ReleaseDeviceObjects();
  virtual bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene);
  // The primitive count, 0 without buffers.
  virtual int32_t Draw(IDirect3DDevice8* device);

  bool HasBuffers() const { return m_vertexBuffer && m_indexBuffer; }
  UINT GetVertexCount() const { return m_vertexCount; }

 private:
  IDirect3DVertexBuffer8* m_vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* m_indexBuffer = nullptr;
  UINT m_vertexCount = 0;
  UINT m_primitiveCount = 0;
};
