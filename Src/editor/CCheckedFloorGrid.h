#pragma once
// The floor grid that scripts make: a cell outside the grid reads as height 0 (origin.y as a
// world height) and flag 0, and writes to it are ignored. Indices compare unsigned, so
// negative ones are outside too.
#include "editor/CFloorGrid.h"

class CCheckedFloorGrid : public CFloorGrid {
 public:
  using CFloorGrid::CFloorGrid;

  bool IsCheckedGrid() override { return true; }
  float GetHeight(int32_t column, int32_t row) override {
    return Inside(column, row) ? CFloorGrid::GetHeight(column, row) : 0.0f;
  }
  void SetHeight(int32_t column, int32_t row, float height) override {
    if (Inside(column, row)) CFloorGrid::SetHeight(column, row, height);
  }
  float GetWorldHeight(int32_t column, int32_t row) override {
    return Inside(column, row) ? CFloorGrid::GetWorldHeight(column, row) : GetOrigin().y;
  }
  void SetWorldHeight(int32_t column, int32_t row, float worldHeight) override {
    if (Inside(column, row)) CFloorGrid::SetWorldHeight(column, row, worldHeight);
  }
  uint32_t GetFlag(int32_t column, int32_t row) override {
    return Inside(column, row) ? CFloorGrid::GetFlag(column, row) : 0;
  }
  void SetFlag(int32_t column, int32_t row, uint32_t flag) override {
    if (Inside(column, row)) CFloorGrid::SetFlag(column, row, flag);
  }

 private:
  bool Inside(int32_t column, int32_t row) const {
    return static_cast<uint32_t>(column) < GetColumns() && static_cast<uint32_t>(row) < GetRows();
  }
};
