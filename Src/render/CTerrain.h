#pragma once
// What the projector passes need of a level's terrain: its octree, whose leaves name vertex
// buffers of the terrain's own (XYZ|NORMAL|TEX2, 40 bytes a vertex).
#include <cstdint>

class COctree;
class IDirect3DVertexBuffer8;

class CTerrain {
 public:
  virtual COctree* GetOctree() = 0;
  // Null for a number the terrain does not have.
  virtual IDirect3DVertexBuffer8* GetVertexBuffer(int32_t index) = 0;

 protected:
  ~CTerrain() = default;
};
