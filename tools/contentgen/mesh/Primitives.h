#pragma once
// The shapes most parts start from, each with its own texture chart over 0..1.
#include "mesh/Mesh.h"

namespace contentgen {

// An axis-aligned box between the corners, each face a quarter-width column of the chart.
Mesh Box(const Vec3& low, const Vec3& high);
// An ellipsoid about the centre.
Mesh Ellipsoid(const Vec3& centre, const Vec3& radii, int segments = 12, int rings = 8);
// A capped frustum from one point to another, radius r0 at `from` and r1 at `to`.
Mesh Tube(const Vec3& from, const Vec3& to, float r0, float r1, int segments = 8);
// A cone standing on its base circle at `from`, its tip at `to`.
Mesh Cone(const Vec3& from, const Vec3& to, float radius, int segments = 8);

}  // namespace contentgen
