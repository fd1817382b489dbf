/*
 * Builds six inward-facing planes from a matrix and sorts spheres and boxes by signed distance to
 * them. FromMatrix or SetPlane has to fill m_planes before the tests and GetCorners read them. The
 * tests ask the optional clip plane first, since it can settle a cull without the other six.
 * GetCorners intersects neighbouring side planes and cuts the resulting lines with the near and
 * far planes.
 */
#include "core/CFrustum.h"

#include <cmath>

#include "core/DrawLine3D.h"

namespace {

// With row vectors, clip coordinate j of a point is its dot product with column j, so frustum
// planes are sums of columns.
Vec4 Column(const Matrix4& m, int j) { return Vec4(m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]); }

Vec4 sum(const Vec4& a, const Vec4& b, float sign) {
  return Vec4(a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w);
}

// Scaling w with the normal leaves the plane in place: (0, 0, 2, 6) becomes (0, 0, 1, 3). The
// normal must not have zero length.
Vec4 normalised(const Vec4& p) {
  float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  return Vec4(p.x / length, p.y / length, p.z / length, p.w / length);
}

Vec3 Normal(const Vec4& plane) { return Vec3(plane.x, plane.y, plane.z); }

// Positive on the side the normal points to; a true distance only when the normal has unit length.
float planeValue(const Vec4& plane, const Vec3& p) { return Vec3Dot(Normal(plane), p) + plane.w; }

// Per axis, the box corner on the side the normal points to, and the one opposite.
void planeVertices(const Vec4& plane, const Vec3& boxMin, const Vec3& boxMax, Vec3* positive, Vec3* negative) {
  *positive = Vec3(plane.x >= 0 ? boxMax.x : boxMin.x, plane.y >= 0 ? boxMax.y : boxMin.y,
                   plane.z >= 0 ? boxMax.z : boxMin.z);
  *negative = Vec3(plane.x >= 0 ? boxMin.x : boxMax.x, plane.y >= 0 ? boxMin.y : boxMax.y,
                   plane.z >= 0 ? boxMin.z : boxMax.z);
}

constexpr uint32_t kEdgeColour = 0xFF00FF00;
// Indices follow GetCorners: bit 0 means far, bit 1 bottom, bit 2 right. The pairs are four
// near-to-far edges, then the near rectangle, then the far one.
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {2, 6},
                               {6, 4}, {4, 0}, {1, 3}, {3, 7}, {7, 5}, {5, 1}};

}  // namespace

void CFrustum::FromMatrix(const Matrix4& m) {
  Vec4 c0 = Column(m, 0), c1 = Column(m, 1), c2 = Column(m, 2), c3 = Column(m, 3);
  // Inside means -w <= z <= w. The lower bound, z + w >= 0, gives the sum of columns, and the
  // upper bound, w - z >= 0, the difference.
  m_planes[kNear] = normalised(sum(c3, c2, 1));
  m_planes[kFar] = normalised(sum(c3, c2, -1));
  m_planes[kLeft] = normalised(sum(c3, c0, 1));
  m_planes[kRight] = normalised(sum(c3, c0, -1));
  m_planes[kTop] = normalised(sum(c3, c1, -1));
  m_planes[kBottom] = normalised(sum(c3, c1, 1));
}

bool CFrustum::BeyondClipPlane(const Vec3& centre, float radius) const {
  return m_clipped && -planeValue(m_clipPlane, centre) > radius;
}

bool CFrustum::BeyondClipPlane(const Vec3& boxMin, const Vec3& boxMax) const {
  if (!m_clipped) return false;
  Vec3 positive, negative;
  planeVertices(m_clipPlane, boxMin, boxMax, &positive, &negative);
  // If even the corner furthest along the normal is behind the plane, the whole box is. A box just
  // touching it is not beyond.
  return planeValue(m_clipPlane, positive) < 0;
}

int32_t CFrustum::TestSphere(const Vec3& centre, float radius, int32_t* decidingPlane) const {
  if (BeyondClipPlane(centre, radius)) {
    if (decidingPlane) *decidingPlane = kClipPlane;
    return kOutside;
  }
  for (int32_t i = 0; i < kPlaneCount; ++i) {
    float dist = planeValue(m_planes[i], centre);
    // For radius 2, a distance of -3 is outside, -2 to 2 crossing and 3 inside.
    int32_t result = -dist > radius ? kOutside : std::fabs(dist) <= radius ? kCrossing : kInside;
    if (result != kInside) {
      if (decidingPlane) *decidingPlane = i;
      return result;
    }
  }
  if (decidingPlane) *decidingPlane = kPlaneCount;
  return kInside;
}

int32_t CFrustum::TestBox(const Vec3& boxMin, const Vec3& boxMax) const {
  if (BeyondClipPlane(boxMin, boxMax)) return kOutside;
  // Remembered rather than returned, because a later plane may still put the box outside.
  bool crossing = false;
  for (const Vec4& plane : m_planes) {
    Vec3 positive, negative;
    planeVertices(plane, boxMin, boxMax, &positive, &negative);
    if (planeValue(plane, positive) < 0) return kOutside;
    if (planeValue(plane, negative) <= 0) crossing = true;
  }
  return crossing ? kCrossing : kInside;
}

void CFrustum::GetCorners(Vec3 corners[8]) const {
  const int32_t sides[4][2] = {{kLeft, kTop}, {kLeft, kBottom}, {kRight, kTop}, {kRight, kBottom}};
  for (int edge = 0; edge < 4; ++edge) {
    Vec3 direction, point;
    PlanePlaneIntersection(m_planes[sides[edge][0]], m_planes[sides[edge][1]], &direction, &point);
    // Any second point on the line would do, since PlaneLineIntersection normalises the span
    // between the two.
    Vec3 further = point + direction * 100.0f;
    PlaneLineIntersection(&corners[2 * edge], m_planes[kNear], point, further);
    PlaneLineIntersection(&corners[2 * edge + 1], m_planes[kFar], point, further);
  }
}

void CFrustum::DrawEdges(IDirect3DDevice8* device, const Matrix4& frustumMatrix, const Matrix4& transform) const {
  CFrustum frustum;
  frustum.FromMatrix(frustumMatrix);
  Vec3 corners[8];
  frustum.GetCorners(corners);
  for (Vec3& corner : corners) corner = corner.TransformCoord(transform);
  for (const auto& edge : kEdges) DrawLine3D(device, corners[edge[0]], corners[edge[1]], kEdgeColour);
}

int32_t FrustumTestSphere(const CFrustum& frustum, float x, float y, float z, float radius) {
  return frustum.TestSphere(Vec3(x, y, z), radius);
}

bool PlanePlaneIntersection(const Vec4& first, const Vec4& second, Vec3* direction, Vec3* point) {
  Vec3 a = Normal(first), b = Normal(second);
  float da = first.w, db = second.w;
  Vec3 d;
  Vec3Cross(&d, a, b);
  *direction = d;
  // Dividing by the largest component keeps the divisor away from zero. Planes x = 2 and y = 3, as
  // (1, 0, 0, -2) and (0, 1, 0, -3), give direction (0, 0, 1) and point (2, 3, 0).
  float xx = d.x * d.x, yy = d.y * d.y, zz = d.z * d.z;
  // The point solves both plane equations with one coordinate 0; the determinant of the other
  // two is that component of the direction.
  if (zz > yy && zz > xx) {
    // The largest square being this small means the whole direction is near zero; point then stays
    // unwritten.
    if (zz <= 1e-8f) return false;
    *point = Vec3((a.y * db - b.y * da) / d.z, (b.x * da - a.x * db) / d.z, 0.0f);
  } else if (yy > xx) {
    if (yy <= 1e-8f) return false;
    *point = Vec3((b.z * da - a.z * db) / d.y, 0.0f, (a.x * db - b.x * da) / d.y);
  } else {
    if (xx <= 1e-8f) return false;
    *point = Vec3(0.0f, (a.z * db - b.z * da) / d.x, (b.y * da - a.y * db) / d.x);
  }
  return true;
}

void PlaneLineIntersection(Vec3* out, const Vec4& plane, const Vec3& a, const Vec3& b) {
  Vec3 dir = (b - a).Normalized();
  // h is the change in plane value per unit step, so value / h is the step to take back. From z =
  // 5 towards z = 3 with plane z = 0, h is -1 and the step -5, which lands on z = 0. The plane's
  // scale cancels out.
  float h = Vec3Dot(dir, Normal(plane));
  *out = h != 0.0f ? a - dir * (planeValue(plane, a) / h) : a;
}
