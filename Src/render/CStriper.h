#pragma once
// Turns an indexed triangle list into triangle strips, on request joined into one index run
// with degenerate bridging triangles. It works on connectivity alone: faces sharing an edge are
// linked, and strips grow across the links from seed faces.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/GrowBuffer.h"
#include "render/TriangleLinks.h"

struct StripRequest {
  uint32_t faceCount = 0;
  // Three vertex indices per face. The 16-bit list is read only without the 32-bit one; with
  // neither, every face reads as 0, 1, 2.
  const uint32_t* faces32 = nullptr;
  const uint16_t* faces16 = nullptr;
  bool output16 = false;
  // Every strip triangle keeps the winding of the face it came from.
  bool keepWinding = false;
  // Seeds are taken in ascending order of their neighbour count rather than in face order.
  bool fewestNeighboursFirst = false;
  bool joinStrips = false;
};

// Owned by the stripper until it is initialised again or destroyed.
struct STRIPERRESULT {
  uint32_t stripCount = 0;
  // One length per strip, counted in indices.
  const uint32_t* lengths = nullptr;
  // The strips one after the other, 16- or 32-bit as asked.
  const void* indices = nullptr;
};

class CStriper {
 public:
  CStriper() = default;
  ~CStriper() { Release(); }
  CStriper(const CStriper&) = delete;
  CStriper& operator=(const CStriper&) = delete;

  // Fails, keeping no face table, when memory runs out, when an edge joins more than two faces,
  // when a 16-bit output cannot hold a vertex index, or when there are too many faces to link.
  bool Init(const StripRequest& request);
  // Fails, leaving the result untouched, without a successful Init or when memory runs out.
  bool Compute(STRIPERRESULT& result);
  void Release();

 private:
  // One start edge's strip while it is grown.
  struct Candidate {
    std::vector<uint32_t> vertices;
    std::vector<uint32_t> faces;
    uint32_t length = 0;
    uint32_t forwardLength = 0;
  };

  std::vector<uint32_t> SeedOrder() const;
  // Returns the number of faces covered.
  uint32_t LongestStripFrom(uint32_t face);
  Candidate GrowFrom(uint32_t face, uint32_t a, uint32_t b) const;
  // Writes from `at` on and tags the faces it crosses; the number of vertices written.
  uint32_t Walk(uint32_t face, uint32_t a, uint32_t b, Candidate& strip, uint32_t at,
                std::vector<uint8_t>& tags) const;
  void KeepWinding(Candidate& strip) const;
  void AppendIndex(GrowBuffer& buffer, uint32_t index) const;
  uint32_t IndexAt(const uint8_t* indices, size_t position) const;
  void JoinStrips(STRIPERRESULT& result);

  std::unique_ptr<TriangleLinks> m_links;
  std::vector<uint8_t> m_tags;
  uint32_t m_stripCount = 0;
  std::unique_ptr<GrowBuffer> m_lengths;
  std::unique_ptr<GrowBuffer> m_indices;
  uint32_t m_joinedLength = 0;
  std::unique_ptr<GrowBuffer> m_joined;
  bool m_output16 = false;
  bool m_keepWinding = false;
  bool m_fewestNeighboursFirst = false;
  bool m_joinStrips = false;
};
