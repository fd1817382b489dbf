#pragma once
// Over a coarse grid of squares, a height that the ground never passes: a shadow ray's step
// above it needs no exact height of the ground.
#include <cstddef>
#include <limits>
#include <vector>

namespace contentgen {

class HeightCeiling {
 public:
  // Knows nothing: the ground may reach any height anywhere.
  HeightCeiling() = default;
  // Squares over [x0, x1] x [z0, z1], with no ground under them until raised; a point outside
  // counts as in the nearest square.
  HeightCeiling(float x0, float x1, float z0, float z1, int columns, int rows);

  // Lets the ground reach `height` over every square that the span touches.
  void Raise(float x0, float x1, float z0, float z1, float height);

  // Inline: a bake asks it at every step of every ray.
  float Top(float x, float z) const {
    if (m_tops.empty()) return std::numeric_limits<float>::infinity();
    return m_tops[size_t(square(z, m_z0, m_zScale, m_rows)) * size_t(m_columns) +
                  size_t(square(x, m_x0, m_xScale, m_columns))];
  }
  float Highest() const { return m_highest; }

 private:
  // Never lower for a greater value, so a span's squares hold every point between its ends.
  static int square(float value, float origin, float scale, int count) {
    float f = (value - origin) * scale;
    return f >= float(count) ? count - 1 : f > 0 ? int(f) : 0;
  }

  float m_x0 = 0, m_z0 = 0, m_xScale = 0, m_zScale = 0;
  int m_columns = 0, m_rows = 0;
  std::vector<float> m_tops;
  float m_highest = std::numeric_limits<float>::infinity();
};

}  // namespace contentgen
