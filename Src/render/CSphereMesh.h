#pragma once
// The vertices, normals, texture coordinates and strip indices of a sphere, or of a band of it
// between two latitudes (a dome, a ring of sky), as plain arrays for callers to copy into their
// own buffers. A ring has no seam vertex: the indices close it.
#include <cstdint>
#include <vector>

#include "core/Vec3.h"

struct SphereTexCoord {
  float u = 0.0f, v = 0.0f;
};

class CSphereMesh {
 public:
  enum IndexMode : int32_t { kJoinedStrip = 0, kStripPerBand = 1 };

  CSphereMesh() = default;
  virtual ~CSphereMesh() = default;

  void SetRadius(float radius) { m_radius = radius; }
  void SetScale(float x, float y, float z) { m_scale = Vec3(x, y, z); }
  // The band holds ringCount + 1 rings of `segments` vertices, from latitude firstRing * pi /
  // ringsPerHalfTurn down in steps of pi / ringsPerHalfTurn. Any count below 1 gives no mesh.
  void SetTessellation(int32_t segments, int32_t ringsPerHalfTurn, int32_t firstRing, int32_t ringCount);

  // Vertex k of ring i is number i * segments + k.
  std::vector<Vec3> BuildPositions() const;
  std::vector<Vec3> BuildNormals() const;
  // With latitude mapping the band takes its part of a texture over the whole sphere; without,
  // the band takes the whole texture height.
  std::vector<SphereTexCoord> BuildTexCoords(bool latitudeMapping) const;
  // Joined strip: one strip over all bands, joined by degenerate triangles. Strip per band:
  // 2 * segments + 2 indices per band, wound the other way. Any other mode gives none.
  std::vector<uint32_t> BuildIndices(int32_t mode) const;

 private:
  bool IsValid() const { return m_segments >= 1 && m_ringsPerHalfTurn >= 1 && m_ringCount >= 1; }
  size_t VertexCount() const { return static_cast<size_t>(m_ringCount + 1) * static_cast<size_t>(m_segments); }
  // Calls visit(ring, theta, phi) for every vertex in order, the angles accumulated in
  // single precision as the dome colours expect.
  template <typename Visit>
  void ForEachVertex(Visit visit) const;

  float m_radius = 0.0f;
  Vec3 m_scale{1.0f, 1.0f, 1.0f};
  int32_t m_segments = 0;
  int32_t m_ringsPerHalfTurn = 0;
  int32_t m_firstRing = 0;
  int32_t m_ringCount = 0;
};
