/*
 * Keeps axis-aligned boxes as a minimum and a maximum corner, and grows, transforms and ray-tests
 * them. Expand and Transform both work by stretching the box over points with Grow.
 */
#include "physics/CBoundingBox.h"

#include <algorithm>

#include "core/Matrix4.h"

namespace {

float& Axis(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float Axis(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

void Grow(CBoundingBox& box, const Vec3& p) {
  box.min = Vec3(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
  box.max = Vec3(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
}

}  // namespace

void CBoundingBox::GetCorners(Vec3 corners[8]) const {
  const float ys[2] = {min.y, max.y};
  for (int ring = 0; ring < 2; ++ring) {
    Vec3* c = corners + ring * 4;
    c[0] = Vec3(min.x, ys[ring], min.z);
    c[1] = Vec3(max.x, ys[ring], min.z);
    c[2] = Vec3(max.x, ys[ring], max.z);
    c[3] = Vec3(min.x, ys[ring], max.z);
  }
}

void CBoundingBox::Expand(const CBoundingBox& other) {
  Grow(*this, other.min);
  Grow(*this, other.max);
}

// All eight corners are needed, since a rotation can make any of them the extreme one. They are
// copied first, so `box` may be this box.
CBoundingBox& CBoundingBox::Transform(const CBoundingBox& box, const Matrix4& matrix) {
  Vec3 corners[8];
  box.GetCorners(corners);
  // Starts inside out, so the first corner sets both ends.
  min = Vec3(1e20f, 1e20f, 1e20f);
  max = Vec3(-1e20f, -1e20f, -1e20f);
  for (const Vec3& corner : corners) Grow(*this, corner.TransformCoord(matrix));
  return *this;
}

// Finds the nearest box plane on each axis where the origin lies outside, and tests the point
// where the ray crosses the last of them. The direction need not be normalized, and its length
// does not limit the reach. On false, `hit` may be partly overwritten.
bool CBoundingBox::IntersectRay(const Vec3& origin, const Vec3& direction, Vec3& hit) const {
  bool inside = true;
  bool middle[3];
  Vec3 candidate;
  for (int axis = 0; axis < 3; ++axis) {
    middle[axis] = false;
    if (Axis(origin, axis) < Axis(min, axis)) {
      Axis(candidate, axis) = Axis(min, axis);
      inside = false;
    } else if (Axis(origin, axis) > Axis(max, axis)) {
      Axis(candidate, axis) = Axis(max, axis);
      inside = false;
    } else {
      middle[axis] = true;
    }
  }
  if (inside) {
    hit = origin;
    return true;
  }
  float t[3];
  for (int axis = 0; axis < 3; ++axis) {
    bool usable = !middle[axis] && Axis(direction, axis) != 0.0f;
    // -1 marks an axis with no plane to cross; if no t reaches 0, the ray misses.
    t[axis] = usable ? (Axis(candidate, axis) - Axis(origin, axis)) / Axis(direction, axis) : -1.0f;
  }
  // The ray is within all three ranges only after the last crossing, so the largest t counts. For
  // a box from 0 to 1, origin (-2, 0.5, -1) and direction (4, 0, 4) give t = 0.5, -1, 0.25 and the
  // hit (0, 0.5, 1).
  int chosen = 0;
  for (int axis = 1; axis < 3; ++axis) {
    if (t[axis] > t[chosen]) chosen = axis;
  }
  if (t[chosen] < 0.0f) return false;
  for (int axis = 0; axis < 3; ++axis) {
    if (axis == chosen) {
      Axis(hit, axis) = Axis(candidate, axis);
      continue;
    }
    Axis(hit, axis) = Axis(origin, axis) + t[chosen] * Axis(direction, axis);
    if (Axis(hit, axis) < Axis(min, axis) || Axis(hit, axis) > Axis(max, axis)) return false;
  }
  return true;
}
