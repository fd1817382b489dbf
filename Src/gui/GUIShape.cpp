/*
 * Computes outlines as points on circles and turns them into vertices for a triangle fan. The two
 * outline builders replace only the points, so BuildVertices must run after them before the new
 * outline reaches the vertices.
 */
#include "gui/GUIShape.h"

#include <cmath>
#include <numbers>

namespace {
// On a circle of radius r at `angle` radians clockwise from straight up.
Vec2 onCircle(float r, float angle) { return {r * std::sin(angle), -r * std::cos(angle)}; }
}  // namespace

void Vec2Add(Vec2& out, const Vec2& a, const Vec2& b) { out = {a.x + b.x, a.y + b.y}; }
void Vec2Subtract(Vec2& out, const Vec2& a, const Vec2& b) { out = {a.x - b.x, a.y - b.y}; }

void GUIShape::BuildRoundedRect(int32_t width, int32_t height, float radius, int32_t segments) {
  points.clear();
  if (segments <= 0) return;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Centres of the corner circles, clockwise from the top right.
  const Vec2 corners[4] = {{w - radius, radius}, {w - radius, h - radius}, {radius, h - radius}, {radius, radius}};
  for (int32_t i = 0; i <= segments; ++i) {
    float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
    // With 16 segments, steps 0-3 use the top right, 4-7 the bottom right, 8-11 the bottom left
    // and 12-16 the top left. The jumps between centres make the straight sides.
    int corner = i < segments / 4 ? 0 : i < segments / 2 ? 1 : i < 3 * segments / 4 ? 2 : 3;
    Vec2 point;
    Vec2Add(point, onCircle(radius, angle), corners[corner]);
    points.push_back(point);
  }
}

void GUIShape::BuildArc(float radius, int32_t segments, float start, float end) {
  points.clear();
  if (segments <= 0) return;
  for (int32_t k = 0; k <= segments; ++k) {
    float degrees = start + static_cast<float>(k) * (end - start) / static_cast<float>(segments);
    points.push_back(onCircle(radius, degrees * std::numbers::pi_v<float> / 180.0f));
  }
}

void GUIShape::BuildVertices() {
  // Without points the earlier vertices stay.
  if (points.empty()) return;
  vertices.clear();
  for (const Vec2& point : points) vertices.push_back({point.x, point.y, 1.0f, 1.0f, 0, 0.0f, 0.0f});
  primitiveType = D3DPT_TRIANGLEFAN;
}
