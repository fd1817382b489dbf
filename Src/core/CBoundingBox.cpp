/*
 * Grows axis-aligned boxes, carries them through matrices and casts rays against them. Transform
 * first tries TransformAffine, which works on rows and columns and writes nothing unless it
 * succeeds, and otherwise collects the eight corners one by one through Grow. Both paths copy what
 * they need from the source box before they write min and max, so a box may be transformed from
 * itself. IntersectRay is separate: it looks for the one face plane through which the ray could
 * enter.
 */
#include "core/CBoundingBox.h"

#include <algorithm>
#include <cmath>

#include "core/Matrix4.h"

namespace {

float& Axis(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float Axis(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The box's own value is the first argument of each std::min and std::max, so a NaN coordinate in
// p fails the comparison and leaves that side as it was.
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

CBoundingBox& CBoundingBox::Transform(const CBoundingBox& box, const Matrix4& matrix) {
  if (TransformAffine(box, matrix)) return *this;
  Vec3 corners[8];
  box.GetCorners(corners);
  // An inverted start, so that the first corner sets both ends. The corners must already be copied
  // here, since box may be this very object.
  min = Vec3(1e20f, 1e20f, 1e20f);
  max = Vec3(-1e20f, -1e20f, -1e20f);
  for (const Vec3& corner : corners) Grow(*this, corner.TransformCoord(matrix));
  return *this;
}

// Rounding never reverses the order of two sums, so each axis's extreme over the eight corners
// is the sum of each row's extreme term, added in the corners' order: the same box as from the
// corners, in a fraction of the work. Only where the corners would all be finite and keep w at 1.
bool CBoundingBox::TransformAffine(const CBoundingBox& box, const Matrix4& matrix) {
  const float(&m)[4][4] = matrix.m;
  if (m[0][3] != 0.0f || m[1][3] != 0.0f || m[2][3] != 0.0f || m[3][3] != 1.0f) return false;
  const float low[3] = {box.min.x, box.min.y, box.min.z}, high[3] = {box.max.x, box.max.y, box.max.z};
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(low[i]) || !std::isfinite(high[i])) return false;
  float lowest[3], highest[3];
  for (int c = 0; c < 3; ++c) {
    float terms[3][2];
    for (int r = 0; r < 3; ++r) {
      // A negative factor swaps the ends: 1 and 2 times -3 give -3 and -6, so the low term comes
      // from the high side.
      const float a = low[r] * m[r][c], b = high[r] * m[r][c];
      terms[r][0] = std::min(a, b);
      terms[r][1] = std::max(a, b);
    }
    const float a = terms[0][0] + terms[1][0] + terms[2][0] + m[3][c];
    const float b = terms[0][1] + terms[1][1] + terms[2][1] + m[3][c];
    // An overflow is left to the corner path, which is still possible because min and max have not
    // been written yet.
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    // These limits repeat the 1e20 start values of Transform, so that both paths agree on huge
    // coordinates.
    lowest[c] = std::min(1e20f, a);
    highest[c] = std::max(-1e20f, b);
  }
  min = Vec3(lowest[0], lowest[1], lowest[2]);
  max = Vec3(highest[0], highest[1], highest[2]);
  return true;
}

// For each axis on which the origin lies outside, the nearer face is the candidate plane. The ray
// is within all of those only after crossing the last one, so the largest t is the entry. With a
// box from 0 to 1, origin (-1, 0.5, 0.5) and direction (2, 0, 0), t is 0.5, -1, -1 and the hit is
// (0, 0.5, 0.5). On a miss, hit may already be partly overwritten.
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
    // -1 marks an axis without a crossing. If the origin is outside on an axis the ray runs
    // parallel to, the range check below rejects it.
    t[axis] = usable ? (Axis(candidate, axis) - Axis(origin, axis)) / Axis(direction, axis) : -1.0f;
  }
  int chosen = 0;
  for (int axis = 1; axis < 3; ++axis) {
    if (t[axis] > t[chosen]) chosen = axis;
  }
  if (t[chosen] < 0.0f) return false;
  for (int axis = 0; axis < 3; ++axis) {
    if (axis == chosen) {
      // The plane's coordinate is copied, not computed, so rounding cannot push the hit off the
      // face.
      Axis(hit, axis) = Axis(candidate, axis);
      continue;
    }
    Axis(hit, axis) = Axis(origin, axis) + t[chosen] * Axis(direction, axis);
    if (Axis(hit, axis) < Axis(min, axis) || Axis(hit, axis) > Axis(max, axis)) return false;
  }
  return true;
}
