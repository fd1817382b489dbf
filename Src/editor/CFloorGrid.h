#pragma once
// A block terrain of square cells, each with its own height, that the grid map editor edits.
// Until its cells and their drawing join, it holds its placement and texture names and draws
// nothing.
#include <cstdint>
#include <string>

#include "core/CSceneObject.h"
#include "core/Vec3.h"

class CFloorGrid : public CSceneObject {
 public:
  CFloorGrid(const Vec3& origin, int32_t columns, int32_t rows, float cellSize, const std::string& topTexture,
             const std::string& sideTexture)
      : m_origin(origin), m_columns(columns), m_rows(rows), m_cellSize(cellSize), m_topTexture(topTexture),
        m_sideTexture(sideTexture) {
    SetKind(kKindFloorGrid);
  }

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return -1; }
  CFloorGrid* AsFloorGrid() override { return this; }

  const Vec3& GetOrigin() const { return m_origin; }
  int32_t GetColumns() const { return m_columns; }
  int32_t GetRows() const { return m_rows; }
  float GetCellSize() const { return m_cellSize; }
  const std::string& GetTopTexture() const { return m_topTexture; }
  const std::string& GetSideTexture() const { return m_sideTexture; }

 private:
  Vec3 m_origin;
  int32_t m_columns;
  int32_t m_rows;
  float m_cellSize;
  std::string m_topTexture;
  std::string m_sideTexture;
};
