#pragma once
// The ground mesh a level's terrain object offers: vertex positions, faces as runs of
// consecutive vertices with a material, and the materials' names. The flowers grow from it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Vec3.h"

struct TerrainFace {
  static constexpr uint16_t kNoMaterial = 0xFFFF;

  uint16_t firstVertex = 0;
  uint16_t vertexCount = 0;
  uint16_t material = kNoMaterial;
};

class CTerrainMesh {
 public:
  virtual size_t GetVertexCount() const = 0;
  virtual Vec3 GetVertexPosition(size_t index) const = 0;
  virtual size_t GetFaceCount() const = 0;
  virtual TerrainFace GetFace(size_t index) const = 0;
  virtual size_t GetMaterialCount() const = 0;
  virtual const std::string& GetMaterialName(size_t index) const = 0;

 protected:
  ~CTerrainMesh() = default;
};

// What a terrain object (CLevel::GetTerrain) offers besides being a scene object; a terrain may
// have no mesh.
class CTerrainGround {
 public:
  virtual const CTerrainMesh* GetGroundMesh() const = 0;

 protected:
  ~CTerrainGround() = default;
};
