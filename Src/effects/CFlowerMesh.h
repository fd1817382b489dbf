#pragma once
// One of the two shapes every flower of a level is drawn with: built in code as plain vertex and
// triangle arrays, made into a device mesh with the manager's device objects, and drawn with the
// device state and world transform the flower manager sets.
#include <cstdint>
#include <vector>

#include "core/Vec3.h"
#include "platform/d3d8/d3d8.h"

class ID3DXMesh;
class qorScene;

// Position and diffuse colour, the device's D3DFVF_XYZ | D3DFVF_DIFFUSE layout.
struct FlowerVertex {
  static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

  float x = 0.0f, y = 0.0f, z = 0.0f;
  D3DCOLOR colour = 0;

  Vec3 Position() const { return Vec3(x, y, z); }
};
static_assert(sizeof(FlowerVertex) == 16);

struct FlowerTriangle {
  uint32_t index[3];
};

struct FlowerPart {
  std::vector<FlowerVertex> vertices;
  std::vector<FlowerTriangle> triangles;
};

class CFlowerMesh {
 public:
  virtual ~CFlowerMesh();
  // Drops the device mesh. True.
  virtual bool Release();
  // Makes the device mesh, releasing any earlier one; false leaves none.
  virtual bool Create(IDirect3DDevice8* device) = 0;
  // Subset 0 of the device mesh; the triangle count, 0 without a device mesh.
  virtual int32_t Draw(IDirect3DDevice8* device, qorScene* scene);

  ID3DXMesh* GetDeviceMesh() const { return m_deviceMesh; }
  DWORD GetDeviceVertexCount() const { return m_deviceVertices; }
  DWORD GetDeviceTriangleCount() const { return m_deviceTriangles; }

 protected:
  // The device mesh of these arrays, optimised for the vertex cache. Adjacency comes from
  // welding corners within 0.1 of each other, or else from the shared indices alone.
  bool CreateFrom(IDirect3DDevice8* device, const FlowerPart& part, bool weldByPosition);

 private:
  ID3DXMesh* m_deviceMesh = nullptr;
  DWORD m_deviceVertices = 0;
  DWORD m_deviceTriangles = 0;
};
