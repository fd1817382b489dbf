#pragma once
// Surfaces made of rows of points: the lathe, the sweep and the loft are all grids whose rows
// run along the surface (v) and whose columns run around it (u). A row repeated gives a sharp
// crease; a row of one point repeated gives a pole or a cap.
#include <vector>

#include "mesh/Mesh.h"

namespace contentgen {

// rows[i][j]; every row has the same count. A closed grid wraps around in j (its texture seam
// is a column of its own). v follows the arc length down the rows.
Mesh GridSurface(const std::vector<std::vector<Vec3>>& rows, bool closed);

struct ProfilePoint {
  float radius, y;
};

// The profile, bottom to top, turned about the y axis; a radius of 0 closes the surface there.
Mesh Lathe(const std::vector<ProfilePoint>& profile, int segments);

// Closed rings one after the other.
Mesh Loft(const std::vector<std::vector<Vec3>>& rings);

struct SectionPoint {
  float x, y;
};

// The closed section (counter-clockwise) carried along the path, scaled at each path point,
// its frame turning with the path as little as it can. Capped ends are closed flat.
Mesh Sweep(const std::vector<Vec3>& path, const std::vector<float>& scales, const std::vector<SectionPoint>& section,
           bool capped);

// A circle of `segments` points as a section.
std::vector<SectionPoint> CircleSection(int segments, float radiusX = 1, float radiusY = 1);

}  // namespace contentgen
