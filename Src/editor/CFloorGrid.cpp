#include "editor/CFloorGrid.h"

#include <algorithm>

#include "core/qorScene.h"
#include "core/StringUtil.h"
#include "render/MaterialParams.h"

CFloorGrid::CFloorGrid(const Vec3& origin, int32_t columns, int32_t rows, float cellSize, const std::string& topTexture,
                       const std::string& sideTexture)
    : m_origin(origin), m_cellSize(cellSize), m_topName(topTexture), m_sideName(sideTexture) {
  SetKind(kKindFloorGrid);
  Resize(static_cast<uint32_t>(columns), static_cast<uint32_t>(rows));
}

bool CFloorGrid::ReleaseDeviceObjects() {
  m_topTexture = m_sideTexture = nullptr;
  m_topMaterial = m_sideMaterial = nullptr;
  return true;
}

namespace {
MaterialParams* blockFor(qorScene* scene, const std::string& textureName) {
  MaterialParams* block = scene->FindMaterial(ToLower(textureName));
  return block ? block : scene->FindMaterial("default");
}
}  // namespace

bool CFloorGrid::CreateDeviceObjects(IDirect3DDevice8*, qorScene* scene) {
  ReleaseDeviceObjects();
  scene->LoadTexture(".\\Textures\\", m_topName, -1);
  scene->LoadTexture(".\\Textures\\", m_sideName, -1);
  m_topTexture = scene->FindTexture(m_topName);
  m_sideTexture = scene->FindTexture(m_sideName);
  m_topMaterial = blockFor(scene, m_topName);
  m_sideMaterial = blockFor(scene, m_sideName);
  return true;
}

float CFloorGrid::GetHeight(int32_t column, int32_t row) { return m_heights[CellIndex(column, row)]; }

void CFloorGrid::SetHeight(int32_t column, int32_t row, float height) { m_heights[CellIndex(column, row)] = height; }

float CFloorGrid::GetWorldHeight(int32_t column, int32_t row) { return GetHeight(column, row) + m_origin.y; }

void CFloorGrid::SetWorldHeight(int32_t column, int32_t row, float worldHeight) {
  SetHeight(column, row, worldHeight - m_origin.y);
}

uint32_t CFloorGrid::GetFlag(int32_t column, int32_t row) { return m_flags[CellIndex(column, row)]; }

void CFloorGrid::SetFlag(int32_t column, int32_t row, uint32_t flag) { m_flags[CellIndex(column, row)] = flag; }

void CFloorGrid::SetAllHeights(float height) { std::fill(m_heights.begin(), m_heights.end(), height); }

void CFloorGrid::Resize(uint32_t columns, uint32_t rows) {
  m_columns = columns;
  m_rows = rows;
  const size_t cells = rows == 0 ? 0 : static_cast<size_t>(columns) * rows;
  m_heights.assign(cells, 0.0f);
  m_flags.assign(cells, 0);
  // The walls sweep along both counts, even where the other one is 0.
  m_scratch.assign(std::max(columns, rows), 0.0f);
}
