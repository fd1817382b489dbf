#pragma once
// An outline the GUI draws again and again (window frames, menu items, discs): its points relative
// to the shape's origin and the vertices made from them; colour and texture coordinates are
// filled when it is drawn.
#include <cstdint>
#include <vector>

#include "gui/GUIDraw.h"

struct Vec2 {
  float x = 0.0f, y = 0.0f;
};
void Vec2Add(Vec2& out, const Vec2& a, const Vec2& b);
void Vec2Subtract(Vec2& out, const Vec2& a, const Vec2& b);

class GUIShape {
 public:
  // n + 1 points clockwise from (width - r, 0) to (r, 0), a quarter circle in each corner.
  void BuildRoundedRect(int32_t width, int32_t height, float radius, int32_t segments);
  // n + 1 points on the circle from `start` to `end` degrees, 0 straight up, clockwise.
  void BuildArc(float radius, int32_t segments, float start, float end);
  // One vertex per point, drawn as a fan; nothing changes without points.
  void BuildVertices();

  D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLEFAN;
  std::vector<Vec2> points;
  std::vector<GUIVertex> vertices;
};
