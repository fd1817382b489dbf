#include "effects/CWaterRipples.h"

#include <algorithm>

namespace {
constexpr float kDiagonalWeight = 0.70710677f;
constexpr float kDamping = 0.99f;
}  // namespace

CWaterRipples::CWaterRipples(uint32_t size, float step)
    : m_size(size), m_step(step), m_force(size * size), m_velocity(size * size), m_height(size * size) {}

void CWaterRipples::Drop(uint32_t column, uint32_t row) { SetHeight(column, row, 0.2f * static_cast<float>(m_size)); }

void CWaterRipples::AddSpringForces() {
  std::fill(m_force.begin(), m_force.end(), 0.0f);
  static constexpr int kNeighbours[8][3] = {{-1, -1, 1}, {0, -1, 0}, {1, -1, 1}, {-1, 0, 0},
                                            {1, 0, 0},   {-1, 1, 1}, {0, 1, 0},  {1, 1, 1}};
  int n = static_cast<int>(m_size);
  for (int row = 2; row <= n - 3; ++row) {
    for (int column = 2; column <= n - 3; ++column) {
      int cell = row * n + column;
      for (const auto& [dx, dz, diagonal] : kNeighbours) {
        int neighbour = cell + dz * n + dx;
        float d = m_height[cell] - m_height[neighbour];
        if (diagonal) d *= kDiagonalWeight;
        m_force[cell] -= d;
        m_force[neighbour] += d;
      }
    }
  }
}

void CWaterRipples::Step() {
  AddSpringForces();
  for (uint32_t row = 1; row + 1 < m_size; ++row) {
    for (uint32_t column = 1; column + 1 < m_size; ++column) {
      size_t cell = row * m_size + column;
      m_velocity[cell] += m_force[cell] * m_step;
      m_height[cell] = (m_height[cell] + m_velocity[cell]) * kDamping;
    }
  }
}
