/*
 * Fills and raises a coarse grid of height bounds. Squares start at minus infinity, and Raise only
 * lifts them, so spans may come in any order and overlap.
 */
#include "HeightCeiling.h"

#include <algorithm>

namespace contentgen {

namespace {

constexpr float kNowhere = -std::numeric_limits<float>::infinity();

}  // namespace

HeightCeiling::HeightCeiling(float x0, float x1, float z0, float z1, int columns, int rows)
    : m_x0(x0),
      m_z0(z0),
      m_xScale(x1 > x0 ? float(columns) / (x1 - x0) : 0),
      m_zScale(z1 > z0 ? float(rows) / (z1 - z0) : 0),
      m_columns(std::max(columns, 1)),
      m_rows(std::max(rows, 1)),
      m_tops(size_t(m_columns) * size_t(m_rows), kNowhere),
      m_highest(kNowhere) {}

void HeightCeiling::Raise(float x0, float x1, float z0, float z1, float height) {
  if (m_tops.empty()) return;
  int c1 = square(x1, m_x0, m_xScale, m_columns), r1 = square(z1, m_z0, m_zScale, m_rows);
  // Indices are clamped to the grid, so a span wholly outside it still raises the nearest edge
  // squares, just where Top looks such points up.
  for (int r = square(z0, m_z0, m_zScale, m_rows); r <= r1; ++r)
    for (int c = square(x0, m_x0, m_xScale, m_columns); c <= c1; ++c) {
      float& top = m_tops[size_t(r) * size_t(m_columns) + size_t(c)];
      top = std::max(top, height);
    }
  m_highest = std::max(m_highest, height);
}

}  // namespace contentgen
