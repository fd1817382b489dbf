#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3dx/D3DXMath.h"
#include "platform/d3dx/ID3DXMesh.h"

namespace {

struct SphereVertex {
  D3DXVECTOR3 position, normal;
};

// The poles, then stacks - 1 rings of `slices` vertices from the +z pole down.
std::vector<SphereVertex> sphereVertices(float radius, UINT slices, UINT stacks) {
  std::vector<SphereVertex> vertices;
  vertices.push_back({{0, 0, radius}, {0, 0, 1}});
  for (UINT stack = 1; stack < stacks; ++stack) {
    float theta = D3DX_PI * stack / stacks;
    for (UINT slice = 0; slice < slices; ++slice) {
      float phi = 2 * D3DX_PI * slice / slices;
      D3DXVECTOR3 normal(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
      vertices.push_back({normal * radius, normal});
    }
  }
  vertices.push_back({{0, 0, -radius}, {0, 0, -1}});
  return vertices;
}

// Clockwise seen from outside, as Direct3D's default culling wants front faces.
std::vector<DWORD> sphereIndices(UINT slices, UINT stacks) {
  std::vector<DWORD> indices;
  auto ring = [&](UINT stack, UINT slice) { return 1 + (stack - 1) * slices + slice % slices; };
  DWORD bottom = 1 + (stacks - 1) * slices;
  for (UINT slice = 0; slice < slices; ++slice) indices.insert(indices.end(), {0, ring(1, slice), ring(1, slice + 1)});
  for (UINT stack = 1; stack + 1 < stacks; ++stack) {
    for (UINT slice = 0; slice < slices; ++slice) {
      DWORD a = ring(stack, slice), b = ring(stack, slice + 1), c = ring(stack + 1, slice), d = ring(stack + 1, slice + 1);
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  }
  for (UINT slice = 0; slice < slices; ++slice)
    indices.insert(indices.end(), {bottom, ring(stacks - 1, slice + 1), ring(stacks - 1, slice)});
  return indices;
}

}  // namespace

HRESULT D3DXCreateSphere(LPDIRECT3DDEVICE8 device, float radius, UINT slices, UINT stacks, LPD3DXMESH* mesh,
                         LPD3DXBUFFER* adjacency) {
  if (!mesh || radius < 0 || slices < 2 || stacks < 2) return D3DERR_INVALIDCALL;
  std::vector<SphereVertex> vertices = sphereVertices(radius, slices, stacks);
  std::vector<DWORD> indices = sphereIndices(slices, stacks);
  DWORD faces = DWORD(indices.size() / 3);
  HRESULT result = D3DXCreateMeshFVF(faces, DWORD(vertices.size()), D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL,
                                     device, mesh);
  if (FAILED(result)) return result;
  BYTE* data = nullptr;
  (*mesh)->LockVertexBuffer(0, &data);
  std::memcpy(data, vertices.data(), vertices.size() * sizeof(SphereVertex));
  (*mesh)->UnlockVertexBuffer();
  (*mesh)->LockIndexBuffer(0, &data);
  auto* shorts = reinterpret_cast<WORD*>(data);
  for (size_t i = 0; i < indices.size(); ++i) shorts[i] = WORD(indices[i]);
  (*mesh)->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  (*mesh)->LockAttributeBuffer(0, &attributes);
  std::fill(attributes, attributes + faces, 0u);
  (*mesh)->UnlockAttributeBuffer();
  if (!adjacency) return D3D_OK;
  result = D3DXCreateBuffer(faces * 3 * sizeof(DWORD), adjacency);
  if (SUCCEEDED(result)) result = (*mesh)->GenerateAdjacency(0, static_cast<DWORD*>((*adjacency)->GetBufferPointer()));
  return result;
}
