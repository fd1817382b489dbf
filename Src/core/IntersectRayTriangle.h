#pragma once
// Where a ray meets a triangle, from either side.
#include "core/Vec3.h"

// True when the ray origin + t * direction passes through the triangle (v0, v1, v2), with the
// barycentric u (towards v1) and v (towards v2) of the point. t may have any sign: callers
// decide what they accept. A ray in the triangle's plane, or a triangle without area, misses.
bool IntersectRayTriangle(const Vec3& origin, const Vec3& direction, const Vec3& v0, const Vec3& v1, const Vec3& v2,
                          float* t, float* u, float* v);
