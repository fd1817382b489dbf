#include "editor/GridFrame.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr float kBeyondGrid = 2000.0f;
// Snapped boxes start this far past their cell line, so the cell count of their corner is
// never thrown off by a rounding below it.
constexpr double kSnapMargin = 0.0001;

double roundAbove(double v, double fraction) {
  const double whole = std::trunc(v);
  return v - whole > fraction ? whole + 1.0 : whole;
}

// A cell index no further than one cell past either edge.
int32_t clampCell(double index, int32_t count) {
  if (index < -1.0) return -1;
  if (index > count + 1.0) return count + 1;
  return static_cast<int32_t>(index);
}

// The first cell and the end of the cells over [low, high] along one axis. A range wholly off
// the grid keeps one cell off it, which answers for all of them.
void axisCells(double low, double high, double origin, double cell, int32_t count, int32_t& first, int32_t& end) {
  const double start = std::trunc((low - origin) / cell), stop = start + Round01((high - low) / cell);
  first = end = 0;
  if (!(stop > start)) return;  // none, or not a number
  first = clampCell(start, count);
  end = clampCell(stop, count);
  if (first == end) {
    first = -1;
    end = 0;
  }
}

// The shift that starts [low, high] just past the nearest cell line at or after the origin,
// moved back so that its cells end inside the grid.
double axisShift(double low, double high, double origin, double cell, int32_t count) {
  double first = RoundHalf((std::fmax(low, origin) - origin) / cell);
  const double cells = Round01((high - low) / cell);
  if (first + cells > count) first = count - cells;
  return first * cell + origin - low + kSnapMargin;
}

}  // namespace

double Round01(double v) { return roundAbove(v, 0.1); }

double RoundHalf(double v) { return roundAbove(v, 0.5); }

CellRange GridFrame::CollectCells(const Vec3& min, const Vec3& max) const {
  CellRange range;
  axisCells(min.x, max.x, origin.x, cellSize, columns, range.c0, range.c1);
  axisCells(min.z, max.z, origin.z, cellSize, rows, range.r0, range.r1);
  return range;
}

void GridFrame::SnapBoxToGrid(Vec3& position, Vec3& min, Vec3& max) const {
  const auto dx = static_cast<float>(axisShift(min.x, max.x, origin.x, cellSize, columns));
  const auto dz = static_cast<float>(axisShift(min.z, max.z, origin.z, cellSize, rows));
  for (Vec3* point : {&position, &min, &max}) {
    point->x += dx;
    point->z += dz;
  }
}

bool GridFrame::IsOverGrid(const Vec3& point) const {
  const float width = static_cast<float>(columns) * cellSize, depth = static_cast<float>(rows) * cellSize;
  return origin.x - kBeyondGrid < point.x && point.x < origin.x + width + kBeyondGrid &&
         origin.z - kBeyondGrid < point.z && point.z < origin.z + depth + kBeyondGrid;
}

bool GridFrame::CellAt(const Vec3& point, int32_t& column, int32_t& row) const {
  const double c = std::floor((point.x - origin.x) / cellSize), r = std::floor((point.z - origin.z) / cellSize);
  if (!(c >= 0.0 && c < columns && r >= 0.0 && r < rows)) return false;
  column = static_cast<int32_t>(c);
  row = static_cast<int32_t>(r);
  return true;
}
