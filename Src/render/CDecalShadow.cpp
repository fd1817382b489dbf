#include "render/CDecalShadow.h"

#include <algorithm>

#include "core/CFrustum.h"
#include "core/CLevel.h"
#include "core/Quaternion.h"
#include "core/TransparentQueue.h"
#include "core/qorScene.h"

namespace {

constexpr float kSlack = 0.001f;
// Below this share of the view depth a flat decal is too small to be worth its two triangles.
constexpr float kSmallOnScreen = 0.04f;

Vec3 cross(const Vec3& a, const Vec3& b) {
  Vec3 out;
  Vec3Cross(&out, a, b);
  return out;
}

float distance(const Vec4& plane, const Vec3& p) { return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w; }

// Normal (q - p) x (r - p), normalised, pointing to the side the corners turn around.
Vec4 planeFromPoints(const Vec3& p, const Vec3& q, const Vec3& r) {
  Vec3 normal = cross(q - p, r - p).Normalized();
  return Vec4(normal, -Vec3Dot(normal, p));
}

// Where the line through p along the extrusion meets the plane; p itself when it runs parallel.
Vec3 projectAlong(const Vec4& plane, const Vec3& p, const Vec3& extrusion) {
  Vec3 normal(plane.x, plane.y, plane.z);
  float along = Vec3Dot(normal, extrusion);
  if (along == 0.0f) return p;
  return p + extrusion * (distance(plane, p) / along);
}

// The box around the prism, grown well past the clipper's slack: a triangle wholly outside it
// lies outside the prism, and clipping it could keep nothing.
struct Bounds {
  static constexpr float kMargin = 1.0f;
  Vec3 low, high;

  bool Overlaps(const CollectedTriangle& triangle) const {
    const Vec3* p = triangle.corner;
    auto outside = [&](float Vec3::*axis) {
      return std::min({p[0].*axis, p[1].*axis, p[2].*axis}) > high.*axis ||
             std::max({p[0].*axis, p[1].*axis, p[2].*axis}) < low.*axis;
    };
    return !outside(&Vec3::x) && !outside(&Vec3::y) && !outside(&Vec3::z);
  }
};

Bounds boundsOf(const Vec3 top[4], const Vec3 bottom[4]) {
  Bounds bounds{top[0], top[0]};
  for (const Vec3* corners : {top, bottom})
    for (int i = 0; i < 4; ++i)
      for (float Vec3::*axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
        bounds.low.*axis = std::min(bounds.low.*axis, corners[i].*axis);
        bounds.high.*axis = std::max(bounds.high.*axis, corners[i].*axis);
      }
  for (float Vec3::*axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
    bounds.low.*axis -= Bounds::kMargin;
    bounds.high.*axis += Bounds::kMargin;
  }
  return bounds;
}

}  // namespace

bool ClipPolygonByPlane(const Vec4& plane, const ClipPolygon& polygon, ClipPolygon& out) {
  float s[ClipPolygon::kCapacity];
  bool allIn = true, allOut = true;
  for (int i = 0; i < polygon.count; ++i) {
    s[i] = distance(plane, polygon.points[i]);
    allIn = allIn && s[i] >= -kSlack;
    allOut = allOut && s[i] < kSlack;
  }
  if (allIn) {
    out = polygon;
    return out.count >= 3;
  }
  if (allOut) return false;
  out.count = 0;
  auto emit = [&out](const Vec3& p) {
    if (out.count < ClipPolygon::kCapacity) out.points[out.count++] = p;
  };
  Vec3 previous = polygon.points[0];
  float sPrevious = s[0];
  bool inside = sPrevious >= 0.0f;
  for (int j = 1; j <= polygon.count; ++j) {
    const Vec3& current = polygon.points[j % polygon.count];
    float sCurrent = s[j % polygon.count];
    auto crossing = [&] { return previous + (current - previous) * (sPrevious / (sPrevious - sCurrent)); };
    if (inside) {
      if (sCurrent >= 0.0f) {
        emit(current);
      } else if (sCurrent < -kSlack) {
        emit(crossing());
        inside = false;
      }
    } else if (sCurrent >= kSlack) {
      emit(crossing());
      emit(current);
      inside = true;
    }
    previous = current;
    sPrevious = sCurrent;
  }
  return out.count >= 3;
}

CDecalShadow::CDecalShadow(DecalFootprint& footprint, const std::string& name)
    : m_footprint(footprint), m_scale(0, 0, 0), m_name(name) {}

CDecalShadow::~CDecalShadow() { m_materialId = -1; }

bool CDecalShadow::ReleaseDeviceObjects() {
  m_materialId = -1;
  return true;
}

bool CDecalShadow::CreateDeviceObjects(IDirect3DDevice8*, qorScene* scene) {
  ReleaseDeviceObjects();
  CLevel* level = scene->GetLevel();
  if (!level) return true;
  std::string name = m_name;
  if (name.empty()) {
    if (m_footprint.lightmapId == 0xFFFF) return true;
    name = qorScene::MakeLightmapMaterialName(m_footprint.lightmapId, 0xFFFF);
  }
  int32_t index = level->FindNamedIndex(name);
  // The id is 16 bits wide: a larger index would name another material.
  m_materialId = index > INT16_MAX ? -1 : static_cast<int16_t>(index);
  return true;
}

void CDecalShadow::SetTransform(const Matrix4& matrix) {
  m_placement = matrix;
  m_triangles.clear();
}

void CDecalShadow::SetPlacement(const Vec3& position, const Vec3& scale, const Quaternion& rotation) {
  m_placement.Placement(position, scale, rotation);
  m_triangles.clear();
  m_scale = m_placement.GetScale();
}

bool CDecalShadow::BuildGeometry(const Vec3& extrusion, qorScene* scene) {
  CLevel* level = scene->GetLevel();
  // A footprint without area has no texture axes and no prism.
  if (!level || m_footprint.width <= 0 || m_footprint.depth <= 0) return false;
  float w = static_cast<float>(m_footprint.width), d = static_cast<float>(m_footprint.depth);
  const Vec3 local[4] = {Vec3(-w / 2, 0, -d / 2), Vec3(-w / 2, 0, d / 2), Vec3(w / 2, 0, d / 2), Vec3(w / 2, 0, -d / 2)};
  Vec3 c[4], e[4];
  for (int i = 0; i < 4; ++i) {
    c[i] = local[i].TransformCoord(m_placement);
    e[i] = c[i] + extrusion;
  }
  const Vec4 planes[6] = {planeFromPoints(c[2], c[1], c[0]), planeFromPoints(e[0], e[1], e[2]),
                          planeFromPoints(c[0], c[1], e[1]), planeFromPoints(c[1], c[2], e[2]),
                          planeFromPoints(c[2], c[3], e[3]), planeFromPoints(c[3], c[0], e[0])};
  CFrustum prism;
  const int frustumIndex[6] = {0, 1, 2, 4, 3, 5};
  for (int i = 0; i < 6; ++i) prism.SetPlane(frustumIndex[i], planes[i]);
  m_footprintPlane = planes[0];
  m_origin = c[0];
  m_uAxis = (c[3] - c[0]).Normalized();
  m_vAxis = (c[0] - c[1]).Normalized();

  m_collected.clear();
  level->CollectTriangles(m_collected, prism);
  if (m_collected.empty()) return false;
  if (m_collected.size() > m_collectedReserved) {
    m_collectedReserved = static_cast<uint32_t>(m_collected.size()) + 16;
    m_collected.reserve(m_collectedReserved);
  }
  Bounds box = boundsOf(c, e);
  bool produced = false;
  for (const CollectedTriangle& ground : m_collected) {
    if (m_triangles.size() >= kMaxTriangles) break;
    if (!box.Overlaps(ground)) continue;
    ClipPolygon work[2];
    int current = 0;
    work[0].count = 3;
    std::copy(ground.corner, ground.corner + 3, work[0].points);
    bool kept = true;
    for (const Vec4& plane : planes) {
      kept = ClipPolygonByPlane(plane, work[current], work[1 - current]);
      if (!kept) break;
      current = 1 - current;
    }
    if (!kept) continue;
    AddPolygon(work[current], extrusion);
    produced = true;
  }
  return produced;
}

void CDecalShadow::AddPolygon(const ClipPolygon& polygon, const Vec3& extrusion) {
  float uv[ClipPolygon::kCapacity][2];
  float w = static_cast<float>(m_footprint.width), d = static_cast<float>(m_footprint.depth);
  for (int i = 0; i < polygon.count; ++i) {
    Vec3 q = projectAlong(m_footprintPlane, polygon.points[i], extrusion);
    uv[i][0] = (Vec3Dot(q - m_origin, m_uAxis) / w + m_footprint.uOffset) * m_footprint.uScale;
    uv[i][1] = (Vec3Dot(q - m_origin, m_vAxis) / d + m_footprint.vOffset) * m_footprint.vScale;
  }
  size_t wanted = m_triangles.size() + static_cast<size_t>(polygon.count - 2);
  // Grows in steps of 8, so a steady decal stops allocating.
  if (wanted >= m_triangles.capacity()) m_triangles.reserve((wanted + 8) / 8 * 8);
  for (int k = 2; k < polygon.count; ++k) {
    DecalTriangle triangle;
    const int corners[3] = {0, k - 1, k};
    for (int i = 0; i < 3; ++i) {
      triangle.position[i] = polygon.points[corners[i]];
      triangle.normal[i] = Vec3(0, 1, 0);
      triangle.uv[i][0] = uv[corners[i]][0];
      triangle.uv[i][1] = uv[corners[i]][1];
    }
    m_triangles.push_back(triangle);
  }
}

bool CDecalShadow::IsWorthDrawing(qorScene* scene) const {
  if (!m_cullSmall) return true;
  Matrix4 placed = m_placement * scene->GetMatrix(qorScene::kMatrixView);
  float z = placed.m[3][2];
  if (z < 0.0f) return false;
  if (z <= 1.0f) return true;
  float size = std::max(static_cast<float>(m_footprint.width) * m_scale.x, static_cast<float>(m_footprint.depth) * m_scale.z);
  return size / z > kSmallOnScreen;
}

int32_t CDecalShadow::Render(IDirect3DDevice8*, qorScene* scene) {
  if (!m_triangles.empty()) {
    scene->ReserveSortedVertices(static_cast<uint32_t>(m_triangles.size()));
    for (const DecalTriangle& triangle : m_triangles) {
      TransparentVertex* v = scene->AllocSortedTriangle(m_materialId, 0, 0xFFFFFFFF);
      for (int i = 0; i < 3; ++i) {
        v[i].position = triangle.position[i];
        v[i].normal = triangle.normal[i];
        v[i].u0 = triangle.uv[i][0];
        v[i].v0 = triangle.uv[i][1];
      }
      scene->AddSortedTriangle();
    }
    return 0;
  }
  if (!IsWorthDrawing(scene)) return 0;
  scene->DrawDecal(DecalQuad{m_footprint.width, m_footprint.depth, m_footprint.uScale, m_footprint.vScale,
                             m_footprint.uOffset, m_footprint.vOffset, m_materialId, m_placement});
  return 0;
}
