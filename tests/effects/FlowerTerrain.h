#pragma once
// A terrain object with a ground mesh made of faces given corner by corner, for the flowers to
// grow on. Shared by the flower tests and bench/flowers.
#include <cstdint>
#include <string>
#include <vector>

#include "core/CSceneObject.h"
#include "core/CTerrainMesh.h"

class FlowerTerrain : public CSceneObject, public CTerrainGround, public CTerrainMesh {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }

  const CTerrainMesh* GetGroundMesh() const override { return hasMesh ? this : nullptr; }

  size_t GetVertexCount() const override { return vertices.size(); }
  Vec3 GetVertexPosition(size_t index) const override { return vertices.at(index); }
  size_t GetFaceCount() const override { return faces.size(); }
  TerrainFace GetFace(size_t index) const override { return faces.at(index); }
  size_t GetMaterialCount() const override { return materials.size(); }
  const std::string& GetMaterialName(size_t index) const override { return materials.at(index); }

  uint16_t AddMaterial(const std::string& name) {
    materials.push_back(name);
    return static_cast<uint16_t>(materials.size() - 1);
  }
  // The corners in order; wound (0, 0, 0), (1, 0, 0), (1, 0, 1) for a face that looks up.
  void AddFace(const std::vector<Vec3>& corners, uint16_t material) {
    faces.push_back({static_cast<uint16_t>(vertices.size()), static_cast<uint16_t>(corners.size()), material});
    vertices.insert(vertices.end(), corners.begin(), corners.end());
  }
  // The level square from (x0, z0) to (x1, z1) at height y, looking up.
  void AddSquare(float x0, float z0, float x1, float z1, float y, uint16_t material) {
    AddFace({Vec3(x0, y, z0), Vec3(x1, y, z0), Vec3(x1, y, z1), Vec3(x0, y, z1)}, material);
  }

  std::vector<Vec3> vertices;
  std::vector<TerrainFace> faces;
  std::vector<std::string> materials;
  bool hasMesh = true;
};
