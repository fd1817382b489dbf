// The polygon clipper. A strip clipped as a polygon can gain a vertex per edge, so every pass
// checks its room rather than trusting a fixed margin.
#include <algorithm>
#include <array>

#include "gui/GUIDraw.h"

namespace {
// Two buffers, because a pass may write more vertices than it has read and so cannot work in
// place. Every clip shares them, so calls must not overlap.
std::array<GUIVertex, kGUIClipBufferSize> g_clipFront;
std::array<GUIVertex, kGUIClipBufferSize> g_clipBack;

// From x 90 to 110 with the limit at 100, t is 0.5. The ends lie on different sides of the limit,
// so sq - sp is not 0. Depth and colour are taken from p, not blended.
GUIVertex crossing(const GUIVertex& p, const GUIVertex& q, float sp, float sq, float limit) {
  float t = (limit - sp) / (sq - sp);
  GUIVertex point = p;
  point.x = p.x + (q.x - p.x) * t;
  point.y = p.y + (q.y - p.y) * t;
  point.u = p.u + (q.u - p.u) * t;
  point.v = p.v + (q.v - p.v) * t;
  return point;
}
}  // namespace

int ClipPolygonEdge(const GUIVertex* vertices, int count, float a, float b, float limit, GUIVertex* out,
                    int outCapacity) {
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const GUIVertex& p = vertices[i];
    // The modulus joins the last vertex to the first, closing the polygon.
    const GUIVertex& q = vertices[(i + 1) % count];
    float sp = a * p.x + b * p.y, sq = a * q.x + b * q.y;
    bool pInside = sp - limit > 0.0f, qInside = sq - limit > 0.0f;
    if (pInside) {
      if (written == outCapacity) return 0;
      out[written++] = p;
    }
    if (pInside != qInside) {
      if (written == outCapacity) return 0;
      out[written++] = crossing(p, q, sp, sq, limit);
    }
  }
  return written;
}

int ClipPolygonToRect(GUIVertex* vertices, int count, const GUIRect* clip, int capacity) {
  if (!clip) return count;
  const float left = static_cast<float>(clip->x), top = static_cast<float>(clip->y);
  const float right = static_cast<float>(clip->x + clip->width), bottom = static_cast<float>(clip->y + clip->height);
  count = ClipPolygonEdge(vertices, count, 1.0f, 0.0f, left, g_clipFront.data());
  if (count <= 2) return 0;
  // Right and bottom are upper limits, so both sides are negated: x < right becomes -x > -right.
  count = ClipPolygonEdge(g_clipFront.data(), count, -1.0f, 0.0f, -right, g_clipBack.data());
  if (count <= 2) return 0;
  count = ClipPolygonEdge(g_clipBack.data(), count, 0.0f, 1.0f, top, g_clipFront.data());
  if (count <= 2) return 0;
  count = ClipPolygonEdge(g_clipFront.data(), count, 0.0f, -1.0f, -bottom, g_clipBack.data());
  // The work buffers can hold more than the caller's array, so the room is checked before copying
  // back.
  if (count <= 2 || count > capacity) return 0;
  std::copy_n(g_clipBack.begin(), count, vertices);
  return count;
}
