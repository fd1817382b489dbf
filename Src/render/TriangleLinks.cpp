/*
 * Finds, for each triangle, the neighbours across its edges. Build stores every face with its
 * links empty and records its three edges smaller vertex first, so that both orientations compare
 * equal. It then sorts the records to bring equal edges together and walks the runs to link faces
 * in pairs. The edge lists run in parallel, and the sorter's ranks index all three. After a false
 * return some links may already be set, so the table is complete only after true.
 */
#include "render/TriangleLinks.h"

#include <algorithm>
#include <new>
#include <utility>

#include "render/CStriper.h"
#include "render/RankSorter.h"

namespace {
// The first, and for 16-bit input the second, list of the request; 0, 1, 2 without either.
uint32_t requestVertex(const StripRequest& request, uint32_t face, int corner) {
  size_t at = size_t(face) * 3 + corner;
  if (request.faces32) return request.faces32[at];
  if (request.faces16) return request.faces16[at];
  return static_cast<uint32_t>(corner);
}
}  // namespace

// The first match wins: in a face (5, 5, 8) the pair 5, 8 is edge 1, although edge 2 has the same
// vertices.
uint8_t TriangleLinks::EdgeNumber(const Face& face, uint32_t a, uint32_t b) {
  auto is = [&](uint32_t p, uint32_t q) { return (p == a && q == b) || (p == b && q == a); };
  if (is(face.v[0], face.v[1])) return 0;
  if (is(face.v[0], face.v[2])) return 1;
  if (is(face.v[1], face.v[2])) return 2;
  return kNoEdge;
}

uint32_t TriangleLinks::ThirdVertex(const Face& face, uint32_t a, uint32_t b) {
  for (uint32_t v : face.v)
    if (v != a && v != b) return v;
  return face.v[2];
}

void TriangleLinks::AddFace(uint32_t v0, uint32_t v1, uint32_t v2, EdgeEntries& edges) {
  uint32_t index = GetFaceCount();
  m_faces.push_back({{v0, v1, v2}, {kNoLink, kNoLink, kNoLink}});
  for (auto [p, q] : {std::pair{v0, v1}, {v0, v2}, {v1, v2}}) {
    edges.smaller.push_back(std::min(p, q));
    edges.larger.push_back(std::max(p, q));
    edges.face.push_back(index);
  }
}

bool TriangleLinks::Connect(uint32_t a, uint32_t b, uint32_t first, uint32_t second) {
  Face& one = m_faces[first];
  Face& other = m_faces[second];
  uint8_t edgeOne = EdgeNumber(one, a, b), edgeOther = EdgeNumber(other, a, b);
  if (edgeOne == kNoEdge || edgeOther == kNoEdge) return false;
  // Each side stores the other's edge number: a neighbour 5 met at its edge 2 gives 0x80000005.
  // Face indices must therefore stay below 2^30.
  one.link[edgeOne] = second | (uint32_t(edgeOther) << 30);
  other.link[edgeOther] = first | (uint32_t(edgeOne) << 30);
  return true;
}

bool TriangleLinks::LinkSharedEdges(const EdgeEntries& edges, const uint32_t* order) {
  size_t count = edges.face.size();
  uint32_t faces[2] = {0, 0};
  int seen = 0;
  uint32_t smaller = 0, larger = 0;
  // Runs one step past the end so that the last run is closed too.
  for (size_t i = 0; i <= count; ++i) {
    // The check on seen keeps the first entry from matching the zeros that smaller and larger
    // start with.
    bool same = i < count && seen > 0 && edges.smaller[order[i]] == smaller && edges.larger[order[i]] == larger;
    if (same) {
      if (seen == 2) return false;
      faces[seen++] = edges.face[order[i]];
      continue;
    }
    // A run of one is an open edge and keeps the kNoLink it got in AddFace.
    if (seen == 2 && !Connect(smaller, larger, faces[0], faces[1])) return false;
    if (i == count) break;
    smaller = edges.smaller[order[i]];
    larger = edges.larger[order[i]];
    faces[0] = edges.face[order[i]];
    seen = 1;
  }
  return true;
}

bool TriangleLinks::Build(const StripRequest& request) {
  m_faces.clear();
  if (request.faceCount == 0) return true;
  m_faces.reserve(request.faceCount);
  EdgeEntries edges;
  for (auto* list : {&edges.smaller, &edges.larger, &edges.face}) list->reserve(size_t(request.faceCount) * 3);
  for (uint32_t face = 0; face < request.faceCount; ++face)
    AddFace(requestVertex(request, face, 0), requestVertex(request, face, 1), requestVertex(request, face, 2), edges);
  // Chained stable sorts: equal edges end up together, ordered by larger then smaller vertex,
  // faces ascending within each.
  RankSorter sorter;
  uint32_t entries = static_cast<uint32_t>(edges.face.size());
  for (const auto* keys : {&edges.face, &edges.smaller, &edges.larger})
    if (!sorter.Sort(keys->data(), entries, true)) throw std::bad_alloc();
  return LinkSharedEdges(edges, sorter.GetRanks());
}
