#pragma once
// Terrain: heights over a grid of the x-z plane, with grid lines that may crowd towards the
// middle, where the camera looks, and thin out towards the horizon.
#include <functional>

#include "mesh/Mesh.h"

namespace contentgen {

struct HeightField {
  float x0 = 0, z0 = 0, x1 = 1, z1 = 1;
  int columns = 1, rows = 1;  // cells
  std::function<float(float x, float z)> height;
  // Where grid line k of n lies, as a share of the extent: f(k / n), increasing from 0 to 1.
  std::function<float(float)> spacing = [](float s) { return s; };
};

// Vertex (i, j) (column i, row j) is vertex j * (columns + 1) + i; its texture coordinates are
// its x and z over `tile`. Cells whose middle `keep` refuses are left out.
Mesh HeightFieldMesh(const HeightField& field, float tile,
                     const std::function<bool(float x, float z)>& keep = [](float, float) { return true; });

// The x or z of grid line k along one axis.
float GridLine(const HeightField& field, int k, bool alongX);

}  // namespace contentgen
