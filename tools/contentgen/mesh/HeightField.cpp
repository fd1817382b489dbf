/*
 * Samples a height function on a grid and joins the samples into a terrain mesh. GridLine places
 * the lines for both the vertices and the cell middles, so uneven spacing affects the two alike.
 * The field's height function must be set before HeightFieldMesh runs.
 */
#include "mesh/HeightField.h"

namespace contentgen {

float GridLine(const HeightField& field, int k, bool alongX) {
  int n = alongX ? field.columns : field.rows;
  float share = field.spacing(float(k) / float(n));
  return alongX ? field.x0 + (field.x1 - field.x0) * share : field.z0 + (field.z1 - field.z0) * share;
}

Mesh HeightFieldMesh(const HeightField& field, float tile, const std::function<bool(float x, float z)>& keep) {
  Mesh mesh;
  const float probe = 4.0f;  // half the span over which the slope is measured
  for (int j = 0; j <= field.rows; ++j)
    for (int i = 0; i <= field.columns; ++i) {
      float x = GridLine(field, i, true), z = GridLine(field, j, false);
      MeshVertex vertex;
      vertex.position = Vec3(x, field.height(x, z), z);
      // The slope comes from the height function, not the faces, so shading does not depend on
      // cell size. The function is also asked up to 4 units outside the extent.
      float dx = field.height(x + probe, z) - field.height(x - probe, z);
      float dz = field.height(x, z + probe) - field.height(x, z - probe);
      // A rise of 1 per unit along x gives dx = 8 and the normal (-8, 8, 0), leaning 45 degrees
      // back from the slope.
      vertex.normal = Vec3(-dx, 2 * probe, -dz);
      vertex.normal.Normalize();
      vertex.u = x / tile;
      vertex.v = z / tile;
      mesh.vertices.push_back(vertex);
    }
  auto index = [&](int i, int j) { return uint32_t(j * (field.columns + 1) + i); };
  for (int j = 0; j < field.rows; ++j)
    for (int i = 0; i < field.columns; ++i) {
      float mx = (GridLine(field, i, true) + GridLine(field, i + 1, true)) / 2;
      float mz = (GridLine(field, j, false) + GridLine(field, j + 1, false)) / 2;
      // Only the triangles are skipped; the vertices stay, so the index formula holds for the
      // remaining cells.
      if (!keep(mx, mz)) continue;
      // Both triangles face up: Cross(b - a, c - a) has a positive y.
      mesh.triangles.push_back({index(i, j), index(i, j + 1), index(i + 1, j + 1)});
      mesh.triangles.push_back({index(i, j), index(i + 1, j + 1), index(i + 1, j)});
    }
  return mesh;
}

}  // namespace contentgen
