#include "platform/d3dx/ID3DXMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/d3d8/VertexLayout.h"
#include "platform/d3dx/D3DXObject.h"

namespace {

class Mesh : public D3DXObject<ID3DXMesh> {
 public:
  Mesh(LPDIRECT3DDEVICE8 device, DWORD faces, DWORD vertices, DWORD options, DWORD fvf)
      : D3DXObject(device), m_options(options), m_fvf(fvf), m_stride(d3d8::FvfStride(fvf)),
        m_vertices(size_t(vertices) * m_stride), m_indices(size_t(faces) * 3), m_attributes(faces) {}

  DWORD GetNumFaces() override { return DWORD(m_attributes.size()); }
  DWORD GetNumVertices() override { return DWORD(m_vertices.size() / m_stride); }
  DWORD GetFVF() override { return m_fvf; }
  DWORD GetOptions() override { return m_options; }
  DWORD GetNumBytesPerVertex() override { return m_stride; }

  HRESULT DrawSubset(DWORD attribId) override;

  HRESULT LockVertexBuffer(DWORD, BYTE** data) override { return lock(m_vertices.data(), data); }
  HRESULT UnlockVertexBuffer() override { return D3D_OK; }
  // Locked indices are 16-bit unless the mesh was made with D3DXMESH_32BIT; they are kept as
  // 32-bit values and converted when the lock ends.
  HRESULT LockIndexBuffer(DWORD, BYTE** data) override;
  HRESULT UnlockIndexBuffer() override;
  HRESULT LockAttributeBuffer(DWORD, DWORD** data) override { return lock(m_attributes.data(), data); }
  HRESULT UnlockAttributeBuffer() override { return D3D_OK; }

  HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) override;
  HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) override;
  HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                          LPD3DXBUFFER* vertexRemap) override;
  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, LPDIRECT3DDEVICE8 device, ID3DXMesh** clone) override;

 private:
  template <typename T, typename U>
  static HRESULT lock(T* storage, U** data) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = reinterpret_cast<U*>(storage);
    return D3D_OK;
  }

  bool Wide() const { return m_options & D3DXMESH_32BIT; }
  const float* Position(DWORD vertex) const {
    return reinterpret_cast<const float*>(m_vertices.data() + size_t(vertex) * m_stride);
  }
  void ReorderFaces(const std::vector<DWORD>& order);
  std::vector<DWORD> RenumberVertices(bool compact, bool byFirstUse);

  DWORD m_options, m_fvf, m_stride;
  std::vector<BYTE> m_vertices;
  std::vector<DWORD> m_indices;
  std::vector<DWORD> m_attributes;
  std::vector<WORD> m_lockedIndices;  // the 16-bit view while the indices are locked
};

HRESULT Mesh::DrawSubset(DWORD attribId) {
  std::vector<DWORD> indices;
  for (size_t face = 0; face < m_attributes.size(); ++face)
    if (m_attributes[face] == attribId) indices.insert(indices.end(), &m_indices[face * 3], &m_indices[face * 3] + 3);
  if (indices.empty()) return D3D_OK;
  for (DWORD index : indices)
    if (index >= GetNumVertices()) return D3DERR_INVALIDCALL;
  HRESULT result = m_device->SetVertexShader(m_fvf);
  if (FAILED(result)) return result;
  return m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, GetNumVertices(), UINT(indices.size() / 3),
                                          indices.data(), D3DFMT_INDEX32, m_vertices.data(), m_stride);
}

HRESULT Mesh::LockIndexBuffer(DWORD, BYTE** data) {
  if (!data) return D3DERR_INVALIDCALL;
  if (Wide()) return lock(m_indices.data(), data);
  m_lockedIndices.assign(m_indices.begin(), m_indices.end());
  return lock(m_lockedIndices.data(), data);
}

HRESULT Mesh::UnlockIndexBuffer() {
  if (!Wide() && !m_lockedIndices.empty()) m_indices.assign(m_lockedIndices.begin(), m_lockedIndices.end());
  m_lockedIndices.clear();
  return D3D_OK;
}

// Each vertex is represented by the lowest-numbered vertex it is welded to, directly or through
// others; vertices sorted by x keep the search to those within epsilon of each other.
HRESULT Mesh::GenerateAdjacency(float epsilon, DWORD* adjacency) {
  DWORD vertices = GetNumVertices();
  std::vector<DWORD> reps(vertices);
  std::iota(reps.begin(), reps.end(), 0);
  auto find = [&](DWORD v) {
    while (reps[v] != v) v = reps[v] = reps[reps[v]];
    return v;
  };
  std::vector<DWORD> byX(vertices);
  std::iota(byX.begin(), byX.end(), 0);
  std::sort(byX.begin(), byX.end(), [&](DWORD a, DWORD b) { return Position(a)[0] < Position(b)[0]; });
  for (size_t i = 0; i < byX.size(); ++i) {
    const float* a = Position(byX[i]);
    for (size_t j = i; j-- > 0 && a[0] - Position(byX[j])[0] <= epsilon;) {
      const float* b = Position(byX[j]);
      if (std::fabs(a[1] - b[1]) > epsilon || std::fabs(a[2] - b[2]) > epsilon) continue;
      DWORD ra = find(byX[i]), rb = find(byX[j]);
      reps[std::max(ra, rb)] = std::min(ra, rb);
    }
  }
  for (DWORD v = 0; v < vertices; ++v) reps[v] = find(v);
  return ConvertPointRepsToAdjacency(reps.data(), adjacency);
}

HRESULT Mesh::ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) {
  if (!adjacency) return D3DERR_INVALIDCALL;
  auto rep = [&](DWORD vertex) { return pointReps ? pointReps[vertex] : vertex; };
  // Edges by their two representatives, in either direction.
  std::map<std::pair<DWORD, DWORD>, std::vector<DWORD>> edges;
  DWORD faces = GetNumFaces();
  for (DWORD face = 0; face < faces; ++face) {
    for (int k = 0; k < 3; ++k) {
      DWORD a = rep(m_indices[face * 3 + k]), b = rep(m_indices[face * 3 + (k + 1) % 3]);
      edges[std::minmax(a, b)].push_back(face * 3 + k);
    }
  }
  std::fill(adjacency, adjacency + faces * 3, D3DX_NO_NEIGHBOUR);
  for (const auto& [edge, sides] : edges) {
    if (edge.first == edge.second || sides.size() != 2) continue;
    adjacency[sides[0]] = sides[1] / 3;
    adjacency[sides[1]] = sides[0] / 3;
  }
  return D3D_OK;
}

void Mesh::ReorderFaces(const std::vector<DWORD>& order) {
  std::vector<DWORD> indices(m_indices.size()), attributes(m_attributes.size());
  for (size_t i = 0; i < order.size(); ++i) {
    std::copy_n(&m_indices[order[i] * 3], 3, &indices[i * 3]);
    attributes[i] = m_attributes[order[i]];
  }
  m_indices.swap(indices);
  m_attributes.swap(attributes);
}

// Answers the old vertex of each new one.
std::vector<DWORD> Mesh::RenumberVertices(bool compact, bool byFirstUse) {
  DWORD vertices = GetNumVertices();
  std::vector<DWORD> newOf(vertices, D3DX_NO_NEIGHBOUR), oldOf;
  if (byFirstUse) {
    for (DWORD index : m_indices)
      if (newOf[index] == D3DX_NO_NEIGHBOUR) newOf[index] = DWORD(oldOf.size()), oldOf.push_back(index);
  } else {
    std::vector<bool> used(vertices, !compact);
    for (DWORD index : m_indices) used[index] = true;
    for (DWORD v = 0; v < vertices; ++v)
      if (used[v]) newOf[v] = DWORD(oldOf.size()), oldOf.push_back(v);
  }
  // Vertices no face uses stay at the end unless compacted away.
  for (DWORD v = 0; v < vertices && !compact; ++v)
    if (newOf[v] == D3DX_NO_NEIGHBOUR) newOf[v] = DWORD(oldOf.size()), oldOf.push_back(v);
  std::vector<BYTE> reordered(oldOf.size() * m_stride);
  for (size_t i = 0; i < oldOf.size(); ++i)
    std::memcpy(&reordered[i * m_stride], &m_vertices[size_t(oldOf[i]) * m_stride], m_stride);
  m_vertices.swap(reordered);
  for (DWORD& index : m_indices) index = newOf[index];
  return oldOf;
}

HRESULT Mesh::OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                              LPD3DXBUFFER* vertexRemap) {
  DWORD faces = GetNumFaces();
  for (DWORD index : m_indices)
    if (index >= GetNumVertices()) return D3DERR_INVALIDCALL;
  bool cache = flags & (D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER);
  std::vector<DWORD> order(faces);
  std::iota(order.begin(), order.end(), 0);
  if (cache || (flags & D3DXMESHOPT_ATTRSORT))
    std::stable_sort(order.begin(), order.end(), [&](DWORD a, DWORD b) { return m_attributes[a] < m_attributes[b]; });
  ReorderFaces(order);
  std::vector<DWORD> oldVertex = RenumberVertices(flags & D3DXMESHOPT_COMPACT, cache);
  if (faceRemap) std::copy(order.begin(), order.end(), faceRemap);
  if (adjacencyOut && adjacencyIn) {
    std::vector<DWORD> newFace(faces);
    for (DWORD i = 0; i < faces; ++i) newFace[order[i]] = i;
    std::vector<DWORD> adjacency(faces * 3);
    for (DWORD i = 0; i < faces * 3; ++i) {
      DWORD neighbour = adjacencyIn[order[i / 3] * 3 + i % 3];
      adjacency[i] = neighbour < faces ? newFace[neighbour] : D3DX_NO_NEIGHBOUR;
    }
    std::copy(adjacency.begin(), adjacency.end(), adjacencyOut);
  }
  if (!vertexRemap) return D3D_OK;
  HRESULT result = D3DXCreateBuffer(DWORD(oldVertex.size() * sizeof(DWORD)), vertexRemap);
  if (SUCCEEDED(result)) std::memcpy((*vertexRemap)->GetBufferPointer(), oldVertex.data(), oldVertex.size() * sizeof(DWORD));
  return result;
}

HRESULT Mesh::CloneMeshFVF(DWORD options, DWORD fvf, LPDIRECT3DDEVICE8 device, ID3DXMesh** clone) {
  if (!clone || !device) return D3DERR_INVALIDCALL;
  d3d8::VertexLayout from, to;
  if (!d3d8::FvfToLayout(m_fvf, &from) || !d3d8::FvfToLayout(fvf, &to)) return D3DERR_INVALIDCALL;
  auto* copy = new Mesh(device, GetNumFaces(), GetNumVertices(), options, fvf);
  copy->m_indices = m_indices;
  copy->m_attributes = m_attributes;
  // Components present in both formats are copied; the rest of the new vertices stay zero.
  for (const d3d8::VertexElement& target : to.elements) {
    for (const d3d8::VertexElement& source : from.elements) {
      if (source.location != target.location) continue;
      UINT bytes = std::min(d3d8::ElementSize(source.type), d3d8::ElementSize(target.type));
      for (DWORD v = 0; v < GetNumVertices(); ++v)
        std::memcpy(&copy->m_vertices[size_t(v) * copy->m_stride + target.offset],
                    &m_vertices[size_t(v) * m_stride + source.offset], bytes);
    }
  }
  *clone = copy;
  return D3D_OK;
}

}  // namespace

HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, LPDIRECT3DDEVICE8 device,
                          LPD3DXMESH* mesh) {
  if (!mesh || !device || numFaces == 0 || numVertices == 0) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  d3d8::VertexLayout layout;
  if (!d3d8::FvfToLayout(fvf, &layout)) return D3DERR_INVALIDCALL;
  if (!(options & D3DXMESH_32BIT) && numVertices > 0x10000) return D3DERR_INVALIDCALL;
  *mesh = new Mesh(device, numFaces, numVertices, options, fvf);
  return D3D_OK;
}
