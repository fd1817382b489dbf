/*
 * Turns rectangles, arrows and prepared shapes into screen-space vertices and sends them to the
 * device in one colour per call. Each routine places its corners, applies the optional texture
 * mapping and passes them to drawClipped, which cuts them to the clip rectangle and draws what is
 * left. Bevelled rectangles are composed of plain ones. Shapes pass through one shared buffer, so
 * only one can be in preparation at a time.
 */
#include "gui/GUIDraw.h"

#include <array>
#include <cmath>
#include <numbers>

#include "gui/GUIShape.h"

namespace {
constexpr float kArrowStep = 2.0943952f;  // 120 degrees

GUIVertex screenVertex(float x, float y, D3DCOLOR colour, const GUITexTransform* transform) {
  // Depth and rhw of 1 suit vertices already in screen coordinates: no perspective is applied.
  GUIVertex vertex{x, y, 1.0f, 1.0f, colour, 0.0f, 0.0f};
  if (transform) transform->Apply(vertex);
  return vertex;
}

void drawClipped(IDirect3DDevice8* device, D3DPRIMITIVETYPE type, GUIVertex* vertices, int count, int capacity,
                 const GUIRect* clip) {
  count = ClipPolygonToRect(vertices, count, clip, capacity);
  if (count < 3) return;
  device->SetVertexShader(kGUIVertexFVF);
  // Strips and fans both make count - 2 triangles, so a rectangle's four corners give two.
  device->DrawPrimitiveUP(type, static_cast<UINT>(count - 2), vertices, sizeof(GUIVertex));
}

// A convex polygon gains at most one vertex per clip edge.
template <size_t N>
using ConvexBuffer = std::array<GUIVertex, N + 4>;

std::array<GUIVertex, kGUIClipBufferSize> g_shapeVertices;
}  // namespace

void DrawRect(IDirect3DDevice8* device, int32_t x, int32_t y, int32_t width, int32_t height, D3DCOLOR colour,
              const GUIRect* clip, const GUITexTransform* transform, float angle) {
  if (width <= 0 || height <= 0) return;
  const float left = static_cast<float>(x), top = static_cast<float>(y);
  const float right = static_cast<float>(x + width), bottom = static_cast<float>(y + height);
  ConvexBuffer<4> corners = {GUIVertex{left, top, 1.0f, 1.0f, colour, 0.0f, 0.0f},
                             GUIVertex{right, top, 1.0f, 1.0f, colour, 1.0f, 0.0f},
                             GUIVertex{right, bottom, 1.0f, 1.0f, colour, 1.0f, 1.0f},
                             GUIVertex{left, bottom, 1.0f, 1.0f, colour, 0.0f, 1.0f}};
  if (transform) {
    // Mapped before the rotation, so the picture turns with the rectangle instead of staying fixed
    // to the screen.
    for (int i = 0; i < 4; ++i) transform->Apply(corners[i]);
  }
  if (std::fabs(angle) > 0.0f) {
    const float cx = static_cast<float>(x + width / 2), cy = static_cast<float>(y + height / 2);
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
      float dx = corners[i].x - cx, dy = corners[i].y - cy;
      // With y pointing down, a positive angle turns counter-clockwise on screen: at a quarter
      // turn, a corner 10 right of the centre goes to 10 above it.
      corners[i].x = cx + dx * c + dy * s;
      corners[i].y = cy + dy * c - dx * s;
    }
  }
  drawClipped(device, D3DPT_TRIANGLEFAN, corners.data(), 4, static_cast<int>(corners.size()), clip);
}

void DrawBevelRect(IDirect3DDevice8* device, int32_t x, int32_t y, int32_t width, int32_t height, D3DCOLOR fill,
                   D3DCOLOR light, D3DCOLOR dark, const GUIRect* clip, const GUITexTransform* transform) {
  if (width <= 0 || height <= 0) return;
  if (fill) DrawRect(device, x, y, width, height, fill, clip, transform, 0.0f);
  // Later edges lie over earlier ones at the shared corners: dark takes the top left pixel, and
  // light, drawn last on the right, takes the bottom right.
  if (light) DrawRect(device, x, y, width, 1, light, clip, transform, 0.0f);
  if (dark) {
    DrawRect(device, x, y + height - 1, width, 1, dark, clip, transform, 0.0f);
    DrawRect(device, x, y, 1, height, dark, clip, transform, 0.0f);
  }
  if (light) DrawRect(device, x + width - 1, y, 1, height, light, clip, transform, 0.0f);
}

void DrawArrow(IDirect3DDevice8* device, int32_t centreX, int32_t centreY, int32_t size, float angle,
               D3DCOLOR colour, const GUIRect* clip, const GUITexTransform* transform) {
  ConvexBuffer<3> corners{};
  float theta = angle * std::numbers::pi_v<float> / 180.0f;
  for (int i = 0; i < 3; ++i, theta += kArrowStep) {
    // The corners stand 120 degrees apart around the centre. With size 7 and angle 0, the tip is 7
    // above it and the other two are about 6 to either side and 3.5 below.
    corners[i] = screenVertex(static_cast<float>(centreX) + static_cast<float>(size) * std::sin(theta),
                              static_cast<float>(centreY) - static_cast<float>(size) * std::cos(theta), colour,
                              transform);
  }
  drawClipped(device, D3DPT_TRIANGLEFAN, corners.data(), 3, static_cast<int>(corners.size()), clip);
}

void DrawShape(const GUIShape& shape, IDirect3DDevice8* device, int32_t x, int32_t y, D3DCOLOR colour,
               const GUIRect* clip, const GUITexTransform* transform, float scaleX, float scaleY) {
  const int count = static_cast<int>(shape.vertices.size());
  // Fewer than three vertices make no triangle, and a shape of 4096 or more is skipped whole
  // rather than cut short.
  if (count < 3 || count >= kGUIClipBufferSize) return;
  for (int i = 0; i < count; ++i) {
    const GUIVertex& source = shape.vertices[i];
    // Works on a copy, so the shape itself stays unchanged and can be drawn again at another
    // place, colour or scale, as a window does for its shadow, frame and title.
    g_shapeVertices[i] = source;
    g_shapeVertices[i].colour = colour;
    g_shapeVertices[i].x = static_cast<float>(x) + scaleX * source.x;
    g_shapeVertices[i].y = static_cast<float>(y) + scaleY * source.y;
    g_shapeVertices[i].u = g_shapeVertices[i].v = 0.0f;
    // Must follow the placing, since the mapping reads the vertex's final screen position.
    if (transform) transform->Apply(g_shapeVertices[i]);
  }
  drawClipped(device, shape.primitiveType, g_shapeVertices.data(), count, kGUIClipBufferSize, clip);
}
