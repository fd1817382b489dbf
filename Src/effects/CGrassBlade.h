#pragma once
// A single grass blade 40 units long, creased along its spine and bending toward +z, 1.9 units
// wide at its base and narrowing to the tip.
#include "effects/CFlowerMesh.h"

class CGrassBlade : public CFlowerMesh {
 public:
  static constexpr size_t kVertexCount = 10;
  static constexpr size_t kTriangleCount = 10;

  CGrassBlade();
  bool Create(IDirect3DDevice8* device) override;

  const FlowerPart& GetGeometry() const { return m_geometry; }

 private:
  FlowerPart m_geometry;
};
