#pragma once
// A convex volume of six planes for visibility tests. Each plane (a, b, c, d) is
// a x + b y + c z + d = 0 with its normal (a, b, c) pointing into the volume.
#include <cstdint>

#include "core/Matrix4.h"
#include "core/Vec3.h"
#include "core/Vec4.h"

struct IDirect3DDevice8;

class CFrustum {
 public:
  // kClipPlane: the user clip plane, when one is set, decided.
  enum Plane : int32_t { kNear = 0, kFar, kLeft, kRight, kTop, kBottom, kPlaneCount, kClipPlane };
  // Results of the sphere and box tests.
  enum Test : int32_t { kInside = 0, kCrossing = 1, kOutside = 2 };

  CFrustum() = default;
  virtual ~CFrustum() = default;

  // Stored as given, not normalised.
  void SetPlane(int32_t index, const Vec4& plane) { m_planes[index] = plane; }
  const Vec4& GetPlane(int32_t index) const { return m_planes[index]; }

  // A plane that the device clips at as well, so that what lies wholly beyond it is culled;
  // kept until cleared, whatever the view does meanwhile.
  void SetClipPlane(const Vec4& plane) {
    m_clipPlane = plane;
    m_clipped = true;
  }
  void ClearClipPlane() { m_clipped = false; }
  bool HasClipPlane() const { return m_clipped; }
  // False without a clip plane.
  bool BeyondClipPlane(const Vec3& boxMin, const Vec3& boxMax) const;

  // The planes of a view x projection matrix (row vectors), normalised. The near plane lies at
  // clip-space z = -w, nearer than the projection's near distance.
  void FromMatrix(const Matrix4& m);

  // The first plane that the sphere crosses or lies outside of decides; decidingPlane gets its
  // index, or kPlaneCount when the sphere is inside. The clip plane can only cull: what
  // crosses it is clipped by the device.
  int32_t TestSphere(const Vec3& centre, float radius, int32_t* decidingPlane = nullptr) const;
  int32_t TestBox(const Vec3& boxMin, const Vec3& boxMax) const;

  // Left-top near, left-top far, left-bottom near, left-bottom far, then the same on the right.
  void GetCorners(Vec3 corners[8]) const;
  // The twelve edges of the frustum of frustumMatrix, placed by transform, in opaque green.
  void DrawEdges(IDirect3DDevice8* device, const Matrix4& frustumMatrix, const Matrix4& transform) const;

 private:
  bool BeyondClipPlane(const Vec3& centre, float radius) const;

  Vec4 m_planes[kPlaneCount];
  Vec4 m_clipPlane;
  bool m_clipped = false;
};

// The form model code calls.
int32_t FrustumTestSphere(const CFrustum& frustum, float x, float y, float z, float radius);

// The line where two planes meet: its direction (written even when there is none) and the point
// on it whose coordinate along the direction's largest axis is 0. False for parallel planes.
bool PlanePlaneIntersection(const Vec4& first, const Vec4& second, Vec3* direction, Vec3* point);
// Where the line through a and b meets the plane; a when the line runs parallel to it.
void PlaneLineIntersection(Vec3* out, const Vec4& plane, const Vec3& a, const Vec3& b);
