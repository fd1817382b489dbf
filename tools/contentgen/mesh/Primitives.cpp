/*
 * Makes boxes directly and the round shapes by turning a profile about the y axis. Profiles run
 * from the bottom upward, which makes Lathe's faces point outward. Ellipsoid then scales and moves
 * a unit sphere, while Tube and Cone are built at full length from y = 0 and stood between their
 * two points by alongSegment.
 */
#include "mesh/Primitives.h"

#include <cmath>

#include "core/MathHelpers.h"
#include "mesh/Surface.h"

namespace contentgen {

namespace {

// The lathe profile stood up along from -> to.
Mesh alongSegment(const std::vector<ProfilePoint>& profile, const Vec3& from, const Vec3& to, int segments) {
  Mesh mesh = Lathe(profile, segments);
  Vec3 axis = to - from;
  // The turn applies first, while the profile's start is still at the origin; the offset then
  // carries that start to `from`.
  return Transformed(mesh, Affine::Translation(from) * Affine::AlignY(axis));
}

}  // namespace

Mesh Box(const Vec3& low, const Vec3& high) {
  Mesh mesh;
  // low must lie below high on each axis, since swapping them on one axis would mirror the box and
  // turn its faces inward.
  const Vec3 corner[8] = {{low.x, low.y, low.z},  {high.x, low.y, low.z},  {high.x, high.y, low.z},
                          {low.x, high.y, low.z}, {low.x, low.y, high.z},  {high.x, low.y, high.z},
                          {high.x, high.y, high.z}, {low.x, high.y, high.z}};
  // Each face's corners counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
  const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int f = 0; f < 6; ++f) {
    const Vec3 &a = corner[faces[f][0]], &b = corner[faces[f][1]], &c = corner[faces[f][2]];
    Vec3 normal = Cross(b - a, c - a).Normalized();
    auto base = static_cast<uint32_t>(mesh.vertices.size());
    // The faces fill a chart of three columns and two rows: face 4 has column 1/3 and row 1/2, so
    // it covers u 1/3..2/3 and v 1/2..1.
    float column = float(f % 3) / 3.0f, row = float(f / 3) / 2.0f;
    for (int k = 0; k < 4; ++k)
      mesh.vertices.push_back({corner[faces[f][k]], normal, column + uv[k][0] / 3.0f, row + uv[k][1] / 2.0f, 0});
    mesh.triangles.push_back({base, base + 1, base + 2});
    mesh.triangles.push_back({base, base + 2, base + 3});
  }
  return mesh;
}

Mesh Ellipsoid(const Vec3& centre, const Vec3& radii, int segments, int rings) {
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= rings; ++i) {
    // Runs from the lower pole to the upper one; with 8 rings that makes 9 rows, 22.5 degrees
    // apart.
    float angle = -kPi / 2 + kPi * float(i) / float(rings);
    profile.push_back({std::cos(angle), std::sin(angle)});
  }
  return Transformed(Lathe(profile, segments), Affine::Translation(centre) * Affine::Scaling(radii));
}

Mesh Tube(const Vec3& from, const Vec3& to, float r0, float r1, int segments) {
  float length = (to - from).Length();
  // Each rim point appears twice because a row's vertices have one normal each: one copy belongs
  // to the cap and the other to the side, which keeps the edge sharp. The empty strip between them
  // is dropped by GridSurface.
  return alongSegment({{0, 0}, {r0, 0}, {r0, 0}, {r1, length}, {r1, length}, {0, length}}, from, to, segments);
}

Mesh Cone(const Vec3& from, const Vec3& to, float radius, int segments) {
  float length = (to - from).Length();
  return alongSegment({{0, 0}, {radius, 0}, {radius, 0}, {0, length}}, from, to, segments);
}

}  // namespace contentgen
