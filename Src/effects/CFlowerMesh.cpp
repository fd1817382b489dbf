/*
 * Turns vertex and triangle arrays into a Direct3D mesh and draws it. CreateFrom fills a mesh in
 * system memory, reorders it there, and clones the result into the write-only mesh the object
 * keeps. A failure at any step leaves the object without a mesh, and Draw then returns 0.
 */
#include "effects/CFlowerMesh.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3dx/ID3DXMesh.h"

namespace {

constexpr float kWeldTolerance = 0.1f;

// Indices are written as 16-bit words, so a part must stay within 65536 vertices.
bool fill(ID3DXMesh* mesh, const FlowerPart& part) {
  BYTE* vertices = nullptr;
  if (FAILED(mesh->LockVertexBuffer(0, &vertices))) return false;
  std::memcpy(vertices, part.vertices.data(), part.vertices.size() * sizeof(FlowerVertex));
  mesh->UnlockVertexBuffer();
  BYTE* bytes = nullptr;
  if (FAILED(mesh->LockIndexBuffer(0, &bytes))) return false;
  auto* indices = reinterpret_cast<WORD*>(bytes);
  for (const FlowerTriangle& triangle : part.triangles)
    for (uint32_t index : triangle.index) *indices++ = static_cast<WORD>(index);
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  if (FAILED(mesh->LockAttributeBuffer(0, &attributes))) return false;
  // Puts all triangles in subset 0, the one Draw asks for.
  std::fill(attributes, attributes + part.triangles.size(), 0);
  mesh->UnlockAttributeBuffer();
  return true;
}

bool optimise(ID3DXMesh* mesh, bool weldByPosition) {
  std::vector<DWORD> adjacency(mesh->GetNumFaces() * 3);
  // Each step may renumber faces and vertices, so the adjacency is worked out afresh before the
  // next.
  for (DWORD step : {D3DXMESHOPT_COMPACT, D3DXMESHOPT_STRIPREORDER, D3DXMESHOPT_VERTEXCACHE}) {
    HRESULT made = weldByPosition ? mesh->GenerateAdjacency(kWeldTolerance, adjacency.data())
                                  : mesh->ConvertPointRepsToAdjacency(nullptr, adjacency.data());
    if (FAILED(made) || FAILED(mesh->OptimizeInplace(step, adjacency.data(), nullptr, nullptr, nullptr))) return false;
  }
  return true;
}

}  // namespace

// Within a destructor the call reaches this class's Release, not a derived override.
CFlowerMesh::~CFlowerMesh() { Release(); }

bool CFlowerMesh::Release() {
  ReleaseInterface(m_deviceMesh);
  m_deviceVertices = m_deviceTriangles = 0;
  return true;
}

int32_t CFlowerMesh::Draw(IDirect3DDevice8*, qorScene*) {
  if (!m_deviceMesh || FAILED(m_deviceMesh->DrawSubset(0))) return 0;
  return static_cast<int32_t>(m_deviceTriangles);
}

bool CFlowerMesh::CreateFrom(IDirect3DDevice8* device, const FlowerPart& part, bool weldByPosition) {
  Release();
  ID3DXMesh* built = nullptr;
  if (FAILED(D3DXCreateMeshFVF(static_cast<DWORD>(part.triangles.size()), static_cast<DWORD>(part.vertices.size()),
                               D3DXMESH_SYSTEMMEM, FlowerVertex::kFVF, device, &built)))
    return false;
  ID3DXMesh* clone = nullptr;
  // Stops at the first failure, and the system-memory mesh is released either way.
  bool made = fill(built, part) && optimise(built, weldByPosition) &&
              SUCCEEDED(built->CloneMeshFVF(D3DXMESH_WRITEONLY, FlowerVertex::kFVF, device, &clone));
  built->Release();
  if (!made) return false;
  m_deviceMesh = clone;
  // Read from the clone, since compaction can drop vertices that no triangle uses.
  m_deviceVertices = clone->GetNumVertices();
  m_deviceTriangles = clone->GetNumFaces();
  return true;
}
