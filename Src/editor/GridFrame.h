#pragma once
// The floor grid's place and size as the grid map editor copies them on entering, and the
// geometry of boxes over its cells: which cells a box covers and where a box snaps to.
#include <cstdint>

#include "core/Vec3.h"

// trunc(v), plus 1 when the fraction exceeds 0.1 (Round01) or 0.5 (RoundHalf).
double Round01(double v);
double RoundHalf(double v);

// Columns [c0, c1) by rows [r0, r1). Cells off the grid are kept, but never more than one
// beyond each edge, so a box of any size walks a bounded range and still meets the border.
struct CellRange {
  int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;

  template <typename Visit>
  void ForEach(Visit visit) const {
    for (int32_t c = c0; c < c1; ++c)
      for (int32_t r = r0; r < r1; ++r) visit(c, r);
  }
  bool Empty() const { return c0 >= c1 || r0 >= r1; }
};

struct GridFrame {
  Vec3 origin;
  float cellSize = 1.0f;
  int32_t columns = 0;
  int32_t rows = 0;

  // The cells under a box: from the cell of its min corner, as many as its width and depth
  // cover by Round01.
  CellRange CollectCells(const Vec3& min, const Vec3& max) const;
  // Shifts the position and the box in x and z so that the box starts just past a cell line
  // (nearest by RoundHalf) and ends inside the grid.
  void SnapBoxToGrid(Vec3& position, Vec3& min, Vec3& max) const;
  // Within 2000 units of the grid's rectangle, in x and z.
  bool IsOverGrid(const Vec3& point) const;
  // Inside the grid's rectangle, in x and z; the cell under the point.
  bool CellAt(const Vec3& point, int32_t& column, int32_t& row) const;
};
