/*
 * Builds strips greedily over the face links. Compute takes seed faces in order, grows a trial
 * strip from each of the seed's three edges, keeps the longest and tags its faces so that later
 * strips stop at them. Trials tag copies; only the kept strip reaches m_tags and the output
 * buffers. Joining is a last pass over the finished strips. The result points into memory the
 * stripper owns.
 */
#include "render/CStriper.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>

#include "render/RankSorter.h"

namespace {
bool indicesFit16(const StripRequest& request) {
  if (!request.faces32) return true;
  const uint32_t* end = request.faces32 + size_t(request.faceCount) * 3;
  return std::all_of(request.faces32, end, [](uint32_t index) { return index <= 0xFFFF; });
}
}  // namespace

bool CStriper::Init(const StripRequest& request) {
  // Dropped first, so that a failed Init leaves no links and Compute refuses to run.
  Release();
  // Face indices must fit the links' 30 bits.
  if (request.faceCount > TriangleLinks::kFaceMask) return false;
  if (request.output16 && !indicesFit16(request)) return false;
  try {
    auto links = std::make_unique<TriangleLinks>();
    if (!links->Build(request)) return false;
    m_links = std::move(links);
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_output16 = request.output16;
  m_keepWinding = request.keepWinding;
  m_fewestNeighboursFirst = request.fewestNeighboursFirst;
  m_joinStrips = request.joinStrips;
  return true;
}

void CStriper::Release() {
  m_joined.reset();
  m_indices.reset();
  m_lengths.reset();
  m_tags = {};
  m_links.reset();
}

bool CStriper::Compute(STRIPERRESULT& result) {
  if (!m_links) return false;
  try {
    m_lengths = std::make_unique<GrowBuffer>();
    m_indices = std::make_unique<GrowBuffer>();
    uint32_t faceCount = m_links->GetFaceCount();
    m_tags.assign(faceCount, 0);
    std::vector<uint32_t> order = SeedOrder();
    m_stripCount = 0;
    size_t next = 0;
    // A strip takes untagged faces only, so covered counts a face once; while it is below
    // faceCount an untagged seed remains, and next cannot run off the order.
    for (uint32_t covered = 0; covered < faceCount; ++m_stripCount) {
      while (m_tags[order[next]]) ++next;
      covered += LongestStripFrom(order[next]);
    }
    m_tags = {};
    STRIPERRESULT out;
    out.stripCount = m_stripCount;
    out.lengths = reinterpret_cast<const uint32_t*>(m_lengths->Collapse());
    out.indices = m_indices->Collapse();
    if (m_joinStrips) JoinStrips(out);
    result = out;
  } catch (const std::bad_alloc&) {
    m_tags = {};
    return false;
  }
  return true;
}

std::vector<uint32_t> CStriper::SeedOrder() const {
  uint32_t faceCount = m_links->GetFaceCount();
  std::vector<uint32_t> order(faceCount);
  if (!m_fewestNeighboursFirst) {
    std::iota(order.begin(), order.end(), 0u);
    return order;
  }
  std::vector<uint32_t> neighbours(faceCount);
  for (uint32_t face = 0; face < faceCount; ++face) {
    const uint32_t* links = m_links->GetFace(face).link;
    neighbours[face] = static_cast<uint32_t>(std::count_if(links, links + 3, [](uint32_t link) {
      return link != TriangleLinks::kNoLink;
    }));
  }
  RankSorter sorter;
  // A failed sort is thrown as bad_alloc so that Compute's handler turns it into false.
  if (!sorter.Sort(neighbours.data(), faceCount, true)) throw std::bad_alloc();
  if (faceCount) std::copy_n(sorter.GetRanks(), faceCount, order.begin());
  return order;
}

// Enters a face across edge a-b, writes its third vertex c and leaves across b-c, until that edge
// has no link or leads to a tagged face. Faces (0, 1, 2) and (2, 1, 3) entered with 0, 1 give 0,
// 1, 2, 3: n faces make n + 2 vertices.
uint32_t CStriper::Walk(uint32_t face, uint32_t a, uint32_t b, Candidate& strip, uint32_t at,
                        std::vector<uint8_t>& tags) const {
  uint32_t written = 0;
  uint32_t faceAt = at;
  strip.vertices[at + written++] = a;
  strip.vertices[at + written++] = b;
  for (;;) {
    const TriangleLinks::Face& current = m_links->GetFace(face);
    uint32_t c = TriangleLinks::ThirdVertex(current, a, b);
    strip.vertices[at + written++] = c;
    strip.faces[faceAt++] = face;
    tags[face] = 1;
    uint8_t edge = TriangleLinks::EdgeNumber(current, b, c);
    uint32_t link = edge == TriangleLinks::kNoEdge ? TriangleLinks::kNoLink : current.link[edge];
    if (link == TriangleLinks::kNoLink || tags[link & TriangleLinks::kFaceMask]) return written;
    face = link & TriangleLinks::kFaceMask;
    a = b;
    b = c;
  }
}

CStriper::Candidate CStriper::GrowFrom(uint32_t face, uint32_t a, uint32_t b) const {
  uint32_t faceCount = m_links->GetFaceCount();
  Candidate strip;
  strip.vertices.assign(size_t(faceCount) + 5, TriangleLinks::kNoLink);
  strip.faces.assign(size_t(faceCount) + 2, TriangleLinks::kNoLink);
  std::vector<uint8_t> tags = m_tags;
  uint32_t forward = Walk(face, a, b, strip, 0, tags);
  std::reverse(strip.vertices.begin(), strip.vertices.begin() + forward);
  if (forward - 2 > 1) std::reverse(strip.faces.begin(), strip.faces.begin() + (forward - 2));
  // The seed face's vertices now end the list: walking on from them crosses the start edge and
  // grows the strip the other way.
  uint32_t at = forward - 3;
  // This walk writes the seed's three vertices and its face again in the same places, hence the 3
  // taken off the length: 5 forward and 4 backward make 6 vertices over 4 faces.
  uint32_t backward = Walk(face, strip.vertices[at], strip.vertices[at + 1], strip, at, tags);
  strip.length = backward + forward - 3;
  strip.forwardLength = forward;
  return strip;
}

// Needed when forwardLength is odd, where the seed would come out wound against its face. Up to 4
// indices a swap turns every triangle without an extra index: 0, 1, 2, 3 becomes 0, 2, 1, 3.
void CStriper::KeepWinding(Candidate& strip) const {
  std::vector<uint32_t>& v = strip.vertices;
  if (strip.length <= 4) {
    std::swap(v[1], v[2]);
    return;
  }
  std::reverse(v.begin(), v.begin() + strip.length);
  // The reversal puts the seed's vertices in face order at position length - forwardLength. If
  // that is odd, where strip winding flips, a repeated first index shifts it to an even one:
  // length 6 with forwardLength 5 grows to 7.
  if ((strip.length - strip.forwardLength) & 1) {
    v.insert(v.begin(), v[0]);
    ++strip.length;
  }
}

uint32_t CStriper::LongestStripFrom(uint32_t face) {
  const uint32_t* v = m_links->GetFace(face).v;
  // The three edges all run in the face's own winding; the odd forwardLength test below depends on
  // that.
  const std::pair<uint32_t, uint32_t> starts[3] = {{v[0], v[1]}, {v[2], v[0]}, {v[1], v[2]}};
  Candidate best;
  for (auto [a, b] : starts) {
    Candidate strip = GrowFrom(face, a, b);
    if (strip.length > best.length) best = std::move(strip);
  }
  // Counted before KeepWinding, which may add an index that covers no face.
  uint32_t covered = best.length - 2;
  for (uint32_t i = 0; i < covered; ++i) m_tags[best.faces[i]] = 1;
  if (m_keepWinding && (best.forwardLength & 1)) KeepWinding(best);
  for (uint32_t i = 0; i < best.length; ++i) AppendIndex(*m_indices, best.vertices[i]);
  m_lengths->Append32(best.length);
  return covered;
}

void CStriper::AppendIndex(GrowBuffer& buffer, uint32_t index) const {
  if (m_output16) {
    // Loses nothing: Init has turned away 32-bit lists with an index above 0xFFFF.
    buffer.Append16(static_cast<uint16_t>(index));
  } else {
    buffer.Append32(index);
  }
}

uint32_t CStriper::IndexAt(const uint8_t* indices, size_t position) const {
  if (m_output16) {
    uint16_t index;
    std::memcpy(&index, indices + position * 2, 2);
    return index;
  }
  uint32_t index;
  std::memcpy(&index, indices + position * 4, 4);
  return index;
}

void CStriper::JoinStrips(STRIPERRESULT& result) {
  m_joined = std::make_unique<GrowBuffer>();
  m_joinedLength = 0;
  const auto* indices = static_cast<const uint8_t*>(result.indices);
  // The lengths block is the stripper's own; a strip that drops its first index shrinks there.
  auto* lengths = const_cast<uint32_t*>(result.lengths);
  size_t stripStart = 0;
  for (uint32_t strip = 0; strip < result.stripCount; ++strip) {
    size_t first = stripStart;
    uint32_t length = lengths[strip];
    // Advances by the length before any drop, because the source run still holds the dropped
    // index.
    stripStart += length;
    if (strip > 0) {
      uint32_t before = m_joinedLength;
      AppendIndex(*m_joined, IndexAt(indices, first - 1));
      AppendIndex(*m_joined, IndexAt(indices, first));
      m_joinedLength += 2;
      // The two bridge indices leave the strip starting at the parity of before, and an odd start
      // would flip its winding. Either the doubled first index KeepWinding may have put there is
      // dropped, or one more is added: 0, 1, 2 and 3, 4, 5 join as 0, 1, 2, 2, 3, 3, 3, 4, 5.
      if (m_keepWinding && (before & 1)) {
        if (length >= 2 && IndexAt(indices, first + 1) == IndexAt(indices, first)) {
          ++first;
          --length;
          --lengths[strip];
        } else {
          AppendIndex(*m_joined, IndexAt(indices, first));
          ++m_joinedLength;
        }
      }
    }
    for (uint32_t i = 0; i < length; ++i) AppendIndex(*m_joined, IndexAt(indices, first + i));
    m_joinedLength += length;
  }
  result.stripCount = 1;
  result.lengths = &m_joinedLength;
  result.indices = m_joined->Collapse();
}
