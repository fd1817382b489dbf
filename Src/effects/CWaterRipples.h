#pragma once
// Rings on the water that scripts start with a drop: a square grid of springs between each cell
// and its eight neighbours, damped a little every step. The border cells never move.
#include <cstdint>
#include <vector>

class CWaterRipples {
 public:
  // A still grid of size x size cells.
  CWaterRipples(uint32_t size, float step);

  // Lifts the cell at (column, row), both inside the grid, to 0.2 x size.
  void Drop(uint32_t column, uint32_t row);
  void Step();
  uint32_t GetSize() const { return m_size; }
  float GetHeight(uint32_t column, uint32_t row) const { return m_height[row * m_size + column]; }
  void SetHeight(uint32_t column, uint32_t row, float height) { m_height[row * m_size + column] = height; }

 private:
  void AddSpringForces();

  uint32_t m_size;
  float m_step;
  std::vector<float> m_force;
  std::vector<float> m_velocity;
  std::vector<float> m_height;
};
