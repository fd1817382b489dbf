/*
 * Builds curved surfaces as grids of points, with every shape ending in GridSurface. Lathe makes
 * its rows by turning a profile, Loft takes them ready made, and Sweep carries a section along a
 * path. GridSurface derives normals, texture coordinates and triangles from the rows alone. The
 * order of rows and points therefore decides which side is outside, and a row given twice makes a
 * crease.
 */
#include "mesh/Surface.h"

#include <cmath>

#include "core/MathHelpers.h"

namespace contentgen {

namespace {

std::vector<float> rowDistances(const std::vector<std::vector<Vec3>>& rows) {
  std::vector<float> distance(rows.size(), 0.0f);
  for (size_t i = 1; i < rows.size(); ++i) {
    float step = 0;
    for (size_t j = 0; j < rows[i].size(); ++j) step += (rows[i][j] - rows[i - 1][j]).Length();
    // The mean gap between matching points, so v follows real distance: gaps of 1 and 3 give 0,
    // 0.25 and 1.
    distance[i] = distance[i - 1] + step / float(rows[i].size());
  }
  // Rows that all coincide have no length, and dividing by 1 leaves their v at 0.
  float total = distance.back() > 0 ? distance.back() : 1.0f;
  for (float& d : distance) d /= total;
  return distance;
}

}  // namespace

Mesh GridSurface(const std::vector<std::vector<Vec3>>& rows, bool closed) {
  Mesh mesh;
  // Less than one strip of quads gives an empty mesh. Each row must have as many points as the
  // first, whose size is used for all.
  if (rows.size() < 2 || rows[0].size() < 2) return mesh;
  // A closed surface repeats its first column so that u can end at 1 where it also starts at 0: 8
  // points make 9 columns and 8 quads.
  const size_t n = rows.size(), points = rows[0].size(), columns = closed ? points + 1 : points;
  const size_t quads = closed ? points : points - 1;
  // Normals gather on the grid points, so the seam column shares them.
  std::vector<Vec3> normals(n * points);
  auto at = [&](size_t i, size_t j) -> const Vec3& { return rows[i][j % points]; };
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = 0; j < quads; ++j) {
      const Vec3 &a = at(i, j), &b = at(i + 1, j), &c = at(i + 1, j + 1), &d = at(i, j + 1);
      // The sum over the quad's two triangles is left unnormalized, so larger quads weigh more in
      // the shared normals. Quads without area add nothing.
      Vec3 face = Cross(b - a, c - a) + Cross(c - a, d - a);
      for (auto [ii, jj] : {std::pair{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}})
        normals[ii * points + jj % points] += face;
    }
  std::vector<float> v = rowDistances(rows);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < columns; ++j) {
      Vec3 normal = normals[i * points + j % points];
      mesh.vertices.push_back({at(i, j), normal.Length() > 0 ? normal.Normalized() : Vec3(0, 1, 0),
                               float(j) / float(columns - 1), v[i], 0});
    }
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = 0; j < quads; ++j) {
      auto index = [&](size_t ii, size_t jj) { return uint32_t(ii * columns + jj); };
      mesh.triangles.push_back({index(i, j), index(i + 1, j), index(i + 1, j + 1)});
      mesh.triangles.push_back({index(i, j), index(i + 1, j + 1), index(i, j + 1)});
    }
  // Strips between repeated rows and the collapsed halves of quads at a pole go here; their
  // vertices remain.
  mesh.RemoveDegenerate();
  return mesh;
}

// The profile should rise in y along the outer side, since points turn from +x toward +z and the
// faces then look away from the axis.
Mesh Lathe(const std::vector<ProfilePoint>& profile, int segments) {
  std::vector<std::vector<Vec3>> rows;
  for (const ProfilePoint& p : profile) {
    std::vector<Vec3> row;
    for (int j = 0; j < segments; ++j) {
      float angle = 2 * kPi * float(j) / float(segments);
      row.emplace_back(p.radius * std::cos(angle), p.y, p.radius * std::sin(angle));
    }
    rows.push_back(row);
  }
  return GridSurface(rows, true);
}

Mesh Loft(const std::vector<std::vector<Vec3>>& rings) { return GridSurface(rings, true); }

std::vector<SectionPoint> CircleSection(int segments, float radiusX, float radiusY) {
  std::vector<SectionPoint> section;
  // The full turn is left out because a closed surface joins the last point to the first.
  for (int j = 0; j < segments; ++j) {
    float angle = 2 * kPi * float(j) / float(segments);
    section.push_back({radiusX * std::cos(angle), radiusY * std::sin(angle)});
  }
  return section;
}

Mesh Sweep(const std::vector<Vec3>& path, const std::vector<float>& scales, const std::vector<SectionPoint>& section,
           bool capped) {
  std::vector<std::vector<Vec3>> rows;
  if (path.size() < 2) return Mesh();
  auto tangentAt = [&](size_t i) {
    // Inner points use the chord between both neighbours, and the ends use their single neighbour.
    Vec3 t = path[std::min(i + 1, path.size() - 1)] - path[i > 0 ? i - 1 : 0];
    return t.Normalized();
  };
  Vec3 tangent = tangentAt(0);
  // The starting normal may be any vector across the path. A tangent close to vertical takes x as
  // helper, since its cross product with y would nearly vanish.
  Vec3 normal = Cross(tangent, std::fabs(tangent.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)).Normalized();
  for (size_t i = 0; i < path.size(); ++i) {
    Vec3 next = tangentAt(i);
    // Parallel transport: the normal loses only its part along the new tangent.
    normal = (normal - next * Vec3Dot(normal, next)).Normalized();
    tangent = next;
    // This order makes a counter-clockwise section face outward; the reverse would turn the
    // surface inside out.
    Vec3 binormal = Cross(normal, tangent);
    std::vector<Vec3> row;
    // scales needs an entry for every path point.
    for (const SectionPoint& s : section) row.push_back(path[i] + (normal * s.x + binormal * s.y) * scales[i]);
    rows.push_back(row);
  }
  if (capped) {
    // A row of copies of the end point closes the hole, and the doubled ring next to it keeps the
    // cap's edge sharp.
    rows.insert(rows.begin(), {std::vector<Vec3>(section.size(), path.front()), rows.front()});
    rows.push_back(rows.back());
    rows.emplace_back(section.size(), path.back());
  }
  return GridSurface(rows, true);
}

}  // namespace contentgen
