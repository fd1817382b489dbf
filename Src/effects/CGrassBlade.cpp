/*
 * Builds the blade once, in the constructor, as three rows of three vertices and a single tip, and
 * Create later makes the device mesh from that stored geometry. The triangle table relies on the
 * order in which the constructor adds the vertices.
 */
#include "effects/CGrassBlade.h"

#include <cmath>

#include "core/MathHelpers.h"
#include "effects/FlowerColours.h"

namespace {

constexpr float kSegment = 13.333333f;
constexpr float kBend = 0.046296295f * kPi;  // 8.333333 degrees a segment
constexpr float kHalfWidth = 0.31666666f;            // per level from the tip
constexpr float kSetBack = 0.15833333f;

// Row i holds its left edge at 3i, its spine at 3i + 1 and its right edge at 3i + 2; the tip is
// vertex 9.
constexpr FlowerTriangle kTriangles[CGrassBlade::kTriangleCount] = {
    {{0, 1, 3}}, {{3, 1, 4}}, {{1, 2, 4}}, {{4, 2, 5}}, {{3, 4, 6}},
    {{6, 4, 7}}, {{4, 5, 7}}, {{7, 5, 8}}, {{9, 6, 7}}, {{9, 8, 7}},
};

// Both the distance from the root and the angle grow with i: point 3 lies 40 units out at 25
// degrees, at about y = 36.3, z = 16.9.
Vec3 spine(int i) {
  const float angle = static_cast<float>(i) * kBend;
  return Vec3(0.0f, std::cos(angle), std::sin(angle)) * (kSegment * static_cast<float>(i));
}

FlowerVertex vertex(const Vec3& p, D3DCOLOR colour) { return {p.x, p.y, p.z, colour}; }

}  // namespace

CGrassBlade::CGrassBlade() {
  for (int i = 0; i < 3; ++i) {
    const Vec3 p = spine(i);
    const float level = static_cast<float>(3 - i);
    // The edges sit behind the spine, which makes the crease: 0.475 at the base, less in each row
    // above.
    const float back = p.z - level * kSetBack;
    m_geometry.vertices.push_back(vertex(Vec3(-level * kHalfWidth, p.y, back), flower_colours::kLightGreen));
    m_geometry.vertices.push_back(vertex(p, flower_colours::kDarkGreen));
    m_geometry.vertices.push_back(vertex(Vec3(level * kHalfWidth, p.y, back), flower_colours::kLightGreen));
  }
  m_geometry.vertices.push_back(vertex(spine(3), flower_colours::kLightGreen));
  m_geometry.triangles.assign(std::begin(kTriangles), std::end(kTriangles));
}

bool CGrassBlade::Create(IDirect3DDevice8* device) { return CreateFrom(device, m_geometry, true); }
