#pragma once
// D3DX meshes as plain indexed triangle lists kept in memory: vertices of one FVF, 16- or 32-bit
// indices and one attribute (subset) per face. DrawSubset draws a subset's faces from memory.
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/ID3DXBuffer.h"

// Creation options.
#define D3DXMESH_32BIT 0x001
#define D3DXMESH_WRITEONLY 0x088
#define D3DXMESH_SYSTEMMEM 0x110
#define D3DXMESH_MANAGED 0x220
#define D3DXMESH_DYNAMIC 0x880

// Optimisation: removal of unused vertices, faces grouped by subset, and faces and vertices
// reordered for the vertex cache (strip reordering is done the same way).
#define D3DXMESHOPT_COMPACT 0x01000000
#define D3DXMESHOPT_ATTRSORT 0x02000000
#define D3DXMESHOPT_VERTEXCACHE 0x04000000
#define D3DXMESHOPT_STRIPREORDER 0x08000000

#define D3DX_NO_NEIGHBOUR 0xFFFFFFFF

class ID3DXMesh : public IUnknown8 {
 public:
  virtual HRESULT GetDevice(LPDIRECT3DDEVICE8* device) = 0;
  virtual DWORD GetNumFaces() = 0;
  virtual DWORD GetNumVertices() = 0;
  virtual DWORD GetFVF() = 0;
  virtual DWORD GetOptions() = 0;
  virtual DWORD GetNumBytesPerVertex() = 0;
  // Sets the mesh's FVF as the vertex shader and draws the faces of the subset.
  virtual HRESULT DrawSubset(DWORD attribId) = 0;
  virtual HRESULT LockVertexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
  virtual HRESULT LockIndexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockIndexBuffer() = 0;
  virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
  virtual HRESULT UnlockAttributeBuffer() = 0;
  // Three entries per face: the face across each edge (v0 v1, v1 v2, v2 v0) or
  // D3DX_NO_NEIGHBOUR. Vertices whose positions differ by no more than epsilon in each
  // coordinate count as one.
  virtual HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) = 0;
  // The same from point representatives (null: every vertex is its own).
  virtual HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) = 0;
  // faceRemap[new face] = old face; the vertex remap buffer holds old vertex of each new one.
  virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                  LPD3DXBUFFER* vertexRemap) = 0;
  virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, LPDIRECT3DDEVICE8 device, ID3DXMesh** clone) = 0;
};
typedef ID3DXMesh* LPD3DXMESH;

HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, LPDIRECT3DDEVICE8 device,
                          LPD3DXMESH* mesh);
// A sphere about the origin with its poles on the z axis, position and normal vertices, every
// face in subset 0; adjacency, when asked for, three DWORDs per face.
HRESULT D3DXCreateSphere(LPDIRECT3DDEVICE8 device, float radius, UINT slices, UINT stacks, LPD3DXMESH* mesh,
                         LPD3DXBUFFER* adjacency);
