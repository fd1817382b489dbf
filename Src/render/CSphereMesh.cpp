/*
 * Samples a latitude band of a sphere into parallel arrays and numbers the strips over them. The
 * setters only store values. The vertex builders walk the same ring-by-ring order, so entry i of
 * each array belongs to one vertex, and BuildIndices counts on that numbering. The arrays fit
 * together only if the tessellation stays the same between the calls.
 */
#include "render/CSphereMesh.h"

#include <cmath>

#include "core/MathHelpers.h"

namespace {

// Theta is measured from the +Y pole and phi turns about Y: phi 0 points to -Z, a quarter turn to
// +X.
Vec3 unitDirection(float theta, float phi) {
  return Vec3(std::sin(phi) * std::sin(theta), std::cos(theta), -std::cos(phi) * std::sin(theta));
}
}  // namespace

void CSphereMesh::SetTessellation(int32_t segments, int32_t ringsPerHalfTurn, int32_t firstRing, int32_t ringCount) {
  m_segments = segments;
  m_ringsPerHalfTurn = ringsPerHalfTurn;
  m_firstRing = firstRing;
  m_ringCount = ringCount;
}

template <typename Visit>
void CSphereMesh::ForEachVertex(Visit visit) const {
  // Both divisions need the counts IsValid demands, so callers test it first.
  float thetaStep = kPi / static_cast<float>(m_ringsPerHalfTurn);
  float phiStep = kTwoPi / static_cast<float>(m_segments);
  float theta = static_cast<float>(m_firstRing) * thetaStep;
  for (int32_t ring = 0; ring <= m_ringCount; ++ring, theta += thetaStep) {
    float phi = 0.0f;
    for (int32_t segment = 0; segment < m_segments; ++segment, phi += phiStep) visit(ring, theta, phi);
  }
}

std::vector<Vec3> CSphereMesh::BuildPositions() const {
  std::vector<Vec3> positions;
  if (!IsValid()) return positions;
  positions.reserve(VertexCount());
  ForEachVertex([&](int32_t, float theta, float phi) {
    Vec3 p;
    Vec3Modulate(&p, unitDirection(theta, phi) * m_radius, m_scale);
    positions.push_back(p);
  });
  return positions;
}

std::vector<Vec3> CSphereMesh::BuildNormals() const {
  std::vector<Vec3> normals;
  if (!IsValid()) return normals;
  normals.reserve(VertexCount());
  ForEachVertex([&](int32_t, float theta, float phi) {
    Vec3 n;
    Vec3Modulate(&n, unitDirection(theta, phi), m_scale);
    normals.push_back(n.Normalized());
  });
  return normals;
}

std::vector<SphereTexCoord> CSphereMesh::BuildTexCoords(bool latitudeMapping) const {
  std::vector<SphereTexCoord> coords;
  if (!IsValid()) return coords;
  coords.reserve(VertexCount());
  ForEachVertex([&](int32_t ring, float theta, float phi) {
    // With ringsPerHalfTurn 8, firstRing 2 and ringCount 2 the rings get v 0.25, 0.375 and 0.5 by
    // latitude, but 0, 0.5 and 1 without it.
    float v = latitudeMapping ? theta / kPi : static_cast<float>(ring) / static_cast<float>(m_ringCount);
    coords.push_back({phi / kTwoPi, v});
  });
  return coords;
}

std::vector<uint32_t> CSphereMesh::BuildIndices(int32_t mode) const {
  std::vector<uint32_t> indices;
  if (!IsValid() || (mode != kJoinedStrip && mode != kStripPerBand)) return indices;
  uint32_t n = static_cast<uint32_t>(m_segments);
  for (uint32_t band = 0; band < static_cast<uint32_t>(m_ringCount); ++band) {
    uint32_t top = band * n, bottom = (band + 1) * n;
    // The joined strip leads with the lower ring, so its bands wind opposite to separate ones.
    uint32_t first = mode == kJoinedStrip ? bottom : top;
    uint32_t second = mode == kJoinedStrip ? top : bottom;
    // With 4 segments band 0 ends in 4, 0; the join adds 0, 8 before band 1 starts with 8, 4. Two
    // extra indices keep the count even, so the bands wind alike.
    if (mode == kJoinedStrip && band > 0) {
      uint32_t last = indices.back();
      indices.push_back(last);
      indices.push_back(bottom);
    }
    indices.push_back(first);
    indices.push_back(second);
    for (uint32_t k = 1; k <= n; ++k) {
      // k runs up to n, so the remainder comes back to the ring's first vertex and closes the
      // band.
      indices.push_back(first + k % n);
      indices.push_back(second + k % n);
    }
  }
  return indices;
}
