#pragma once
// A block terrain of square cells, each a flat top at its own height, with walls wherever two
// neighbours differ and down to the base level along the border. Level scripts make it with
// AddGrid; the grid map editor edits its heights and cell flags. It takes no part in
// collisions or line tests.
//
// Cell (c, r) spans x from origin.x + c * cell to origin.x + (c + 1) * cell and z likewise by
// rows; its top lies at origin.y + height. The accessors of this class trust their caller with
// the cell indices; CCheckedFloorGrid checks them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/CSceneObject.h"
#include "core/Vec3.h"

class CTexture;
struct MaterialParams;

class CFloorGrid : public CSceneObject {
 public:
  // Cells per side of the largest grid a script or a map file may ask for.
  static constexpr int32_t kMaxCells = 1024;

  CFloorGrid(const Vec3& origin, int32_t columns, int32_t rows, float cellSize, const std::string& topTexture,
             const std::string& sideTexture);
  ~CFloorGrid() override = default;

  // Forgets both textures and both material blocks.
  bool ReleaseDeviceObjects() override;
  // Loads both textures from ".\Textures\" and finds their material blocks, "default" when a
  // texture has none of its own.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool Update(qorScene*) override { return true; }
  // The tops, then the walls; the triangles drawn. With the scene's pass flags 0 (a texture
  // projector drawing its receivers) only the geometry, under the device's own stages.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  CFloorGrid* AsFloorGrid() override { return this; }

  // --- Cells. Heights are relative to origin.y.
  virtual bool IsCheckedGrid() { return false; }
  virtual float GetHeight(int32_t column, int32_t row);
  virtual void SetHeight(int32_t column, int32_t row, float height);
  virtual float GetWorldHeight(int32_t column, int32_t row);
  virtual void SetWorldHeight(int32_t column, int32_t row, float worldHeight);
  virtual uint32_t GetFlag(int32_t column, int32_t row);
  virtual void SetFlag(int32_t column, int32_t row, uint32_t flag);

  uint32_t GetColumns() const { return m_columns; }
  uint32_t GetRows() const { return m_rows; }
  float GetCellSize() const { return m_cellSize; }
  const Vec3& GetOrigin() const { return m_origin; }
  const std::string& GetTopTextureName() const { return m_topName; }
  const std::string& GetSideTextureName() const { return m_sideName; }
  void SetAllHeights(float height);
  // New cells: flags 0, heights 0.
  void Resize(uint32_t columns, uint32_t rows);

 private:
  class Batch;

  size_t CellIndex(int32_t column, int32_t row) const {
    return static_cast<size_t>(row) * m_columns + static_cast<size_t>(column);
  }
  // The height of a row's or a column's cell, the base level past the last.
  float StoredOrBase(uint32_t line, uint32_t lines, size_t index) const;

  void SetPassStates(IDirect3DDevice8* device, qorScene* scene, CTexture* texture, const MaterialParams* block);
  int32_t RenderTops(Batch& batch);
  int32_t RenderWalls(Batch& batch);
  void RenderWallLines(Batch& batch, bool cellsAlongX);
  void EmitWall(Batch& batch, bool cellsAlongX, float across, float start, float previous, float current);

  Vec3 m_origin;
  uint32_t m_columns = 0;
  uint32_t m_rows = 0;
  std::vector<float> m_heights;  // row by row
  std::vector<float> m_scratch;  // max(columns, rows): the previous line's heights while walls are drawn
  float m_cellSize;
  std::vector<uint32_t> m_flags;  // row by row
  std::string m_topName;
  std::string m_sideName;
  CTexture* m_topTexture = nullptr;
  CTexture* m_sideTexture = nullptr;
  MaterialParams* m_topMaterial = nullptr;
  MaterialParams* m_sideMaterial = nullptr;
};
