#pragma once
// The face table of the triangle stripper: per face its three vertex indices and, per edge, the
// face on the other side of it. Edge 0 is (V0, V1), 1 is (V0, V2), 2 is (V1, V2), in either
// orientation. A link holds the neighbour's face index in its low 30 bits and the edge's number
// within the neighbour in its top 2 bits; an edge of one face only is kNoLink.
#include <cstdint>
#include <vector>

struct StripRequest;

class TriangleLinks {
 public:
  static constexpr uint32_t kNoLink = 0xFFFFFFFF;
  static constexpr uint32_t kFaceMask = 0x3FFFFFFF;
  static constexpr uint8_t kNoEdge = 255;

  struct Face {
    uint32_t v[3];
    uint32_t link[3];
  };

  // False when an edge is shared by more than two faces or a shared edge cannot be found in
  // one of its faces. Throws std::bad_alloc.
  bool Build(const StripRequest& request);

  uint32_t GetFaceCount() const { return static_cast<uint32_t>(m_faces.size()); }
  const Face& GetFace(uint32_t index) const { return m_faces[index]; }
  // Edge number of the vertex pair in the face, kNoEdge when it is not one of its edges.
  static uint8_t EdgeNumber(const Face& face, uint32_t a, uint32_t b);
  // The vertex of the face that is not on the edge (a, b); V2 for a face with no such vertex.
  static uint32_t ThirdVertex(const Face& face, uint32_t a, uint32_t b);

 private:
  struct EdgeEntries {
    std::vector<uint32_t> smaller, larger, face;
  };

  void AddFace(uint32_t v0, uint32_t v1, uint32_t v2, EdgeEntries& edges);
  bool LinkSharedEdges(const EdgeEntries& edges, const uint32_t* order);
  bool Connect(uint32_t a, uint32_t b, uint32_t first, uint32_t second);

  std::vector<Face> m_faces;
};
