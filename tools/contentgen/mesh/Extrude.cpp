/*
 * Turns a flat outline into a slab with two caps and a rim. TriangulatePolygon cuts the outline
 * into counter-clockwise triangles whatever its winding, and Extrude uses that one list for both
 * caps, flipping it for the back. The rim follows the outline's own order instead, so its normals
 * and winding depend on the sign of signedArea. Caps and rim share no vertices, which keeps the
 * edges between them sharp.
 */
#include "mesh/Extrude.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

// Shoelace sum over the edges, the last one closing back to the first point. The result is
// positive for a counter-clockwise outline and negative for a clockwise one.
float signedArea(const std::vector<SectionPoint>& p) {
  float area = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const SectionPoint &a = p[i], &b = p[(i + 1) % p.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area * 0.5f;
}

// Twice the signed area of the triangle a, b, c: positive when c lies left of the line from a to
// b.
float cross2(const SectionPoint& a, const SectionPoint& b, const SectionPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Expects a counter-clockwise triangle. Points on its border count as inside, so a corner that
// merely touches a candidate ear still blocks it.
bool inside(const SectionPoint& p, const SectionPoint& a, const SectionPoint& b, const SectionPoint& c) {
  return cross2(a, b, p) >= 0 && cross2(b, c, p) >= 0 && cross2(c, a, p) >= 0;
}

}  // namespace

// Cuts off one convex corner at a time until three are left, so n points give n - 2 triangles and
// fewer than three give none. For (0,0), (4,0), (1,1), (0,4) the corner at point 0 is refused
// because point 2 lies in its triangle; point 1 is clipped as {0, 1, 2}, and {0, 2, 3} remains.
std::vector<std::array<uint32_t, 3>> TriangulatePolygon(const std::vector<SectionPoint>& outline) {
  std::vector<uint32_t> open(outline.size());
  for (uint32_t i = 0; i < open.size(); ++i) open[i] = i;
  // Only the order of the indices is reversed, so the triples still refer to the caller's outline.
  if (signedArea(outline) < 0) std::reverse(open.begin(), open.end());
  std::vector<std::array<uint32_t, 3>> triangles;
  while (open.size() > 3) {
    bool clipped = false;
    for (size_t i = 0; i < open.size() && !clipped; ++i) {
      uint32_t a = open[(i + open.size() - 1) % open.size()], b = open[i], c = open[(i + 1) % open.size()];
      // Reflex corners and corners on a straight line cannot be ears; they wait until clipping
      // their neighbours changes the angle.
      if (cross2(outline[a], outline[b], outline[c]) <= 1e-9f) continue;
      bool empty = std::none_of(open.begin(), open.end(), [&](uint32_t k) {
        return k != a && k != b && k != c && inside(outline[k], outline[a], outline[b], outline[c]);
      });
      if (!empty) continue;
      triangles.push_back({a, b, c});
      open.erase(open.begin() + long(i));
      clipped = true;
    }
    // Only a self-crossing outline has no ear: fan what is left rather than loop.
    if (!clipped) {
      for (size_t i = 1; i + 1 < open.size(); ++i) triangles.push_back({open[0], open[i], open[i + 1]});
      return triangles;
    }
  }
  if (open.size() == 3) triangles.push_back({open[0], open[1], open[2]});
  return triangles;
}

Mesh Extrude(const std::vector<SectionPoint>& outline, float depth) {
  Mesh mesh;
  if (outline.size() < 3) return mesh;
  float lowX = outline[0].x, highX = lowX, lowY = outline[0].y, highY = lowY;
  for (const SectionPoint& p : outline) {
    lowX = std::min(lowX, p.x), highX = std::max(highX, p.x);
    lowY = std::min(lowY, p.y), highY = std::max(highY, p.y);
  }
  auto chartU = [&](float x) { return (x - lowX) / std::max(highX - lowX, 1e-6f); };
  // Caps use v from 0.125 up and the rim stays within 0..0.1, which leaves a strip between them.
  // The floors on the divisors cover outlines without width or height.
  auto chartV = [&](float y) { return 0.125f + 0.875f * (y - lowY) / std::max(highY - lowY, 1e-6f); };
  std::vector<std::array<uint32_t, 3>> cap = TriangulatePolygon(outline);
  const float half = depth / 2;
  // Front (+z) then back (-z), each cap counter-clockwise seen from its own side.
  for (int side = 0; side < 2; ++side) {
    // The back cap's u is mirrored, so an image reads the right way round when that face is seen
    // from behind.
    float z = side == 0 ? half : -half;
    auto base = static_cast<uint32_t>(mesh.vertices.size());
    for (const SectionPoint& p : outline)
      mesh.vertices.push_back({Vec3(p.x, p.y, z), Vec3(0, 0, side == 0 ? 1.0f : -1.0f),
                               side * 0.5f + 0.5f * (side == 0 ? chartU(p.x) : 1 - chartU(p.x)), chartV(p.y), 0});
    for (const auto& t : cap)
      mesh.triangles.push_back(side == 0 ? std::array{base + t[0], base + t[1], base + t[2]}
                                         : std::array{base + t[0], base + t[2], base + t[1]});
  }
  // The rim, flat-shaded, its winding taken from the outline's.
  bool counterClockwise = signedArea(outline) > 0;
  float perimeter = 0, run = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const SectionPoint &a = outline[i], &b = outline[(i + 1) % outline.size()];
    perimeter += std::hypot(b.x - a.x, b.y - a.y);
  }
  for (size_t i = 0; i < outline.size(); ++i) {
    const SectionPoint &a = outline[i], &b = outline[(i + 1) % outline.size()];
    float length = std::hypot(b.x - a.x, b.y - a.y);
    // A repeated point makes an edge without direction, which has no normal.
    if (length <= 0) continue;
    // The edge turned a quarter clockwise points outward on a counter-clockwise outline: an edge
    // along +x at the bottom gives (0, -1, 0). A clockwise outline needs the opposite sign.
    Vec3 normal = Vec3(b.y - a.y, a.x - b.x, 0).Normalized() * (counterClockwise ? 1.0f : -1.0f);
    float u0 = run / perimeter, u1 = (run + length) / perimeter;
    run += length;
    auto base = static_cast<uint32_t>(mesh.vertices.size());
    // Four vertices of its own for each edge keep neighbouring rim faces from sharing a normal; u
    // follows the distance walked round the perimeter.
    mesh.vertices.push_back({Vec3(a.x, a.y, half), normal, u0, 0.0f, 0});
    mesh.vertices.push_back({Vec3(b.x, b.y, half), normal, u1, 0.0f, 0});
    mesh.vertices.push_back({Vec3(b.x, b.y, -half), normal, u1, 0.1f, 0});
    mesh.vertices.push_back({Vec3(a.x, a.y, -half), normal, u0, 0.1f, 0});
    if (counterClockwise) {
      mesh.triangles.push_back({base, base + 3, base + 2});
      mesh.triangles.push_back({base, base + 2, base + 1});
    } else {
      mesh.triangles.push_back({base, base + 1, base + 2});
      mesh.triangles.push_back({base, base + 2, base + 3});
    }
  }
  return mesh;
}

}  // namespace contentgen
