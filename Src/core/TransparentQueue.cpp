/*
 * Collects blended triangles and hands them back farthest first, grouped for drawing. For each
 * triangle the producer calls Alloc, fills the three vertices and calls Add, which links the
 * record into a binary tree rooted at record 0. Order then walks the tree into m_drawOrder and
 * m_batches, whose entries are the lengths of successive runs of that order. Clear must come
 * before the next frame's triangles.
 */
#include "core/TransparentQueue.h"

#include "core/Matrix4.h"

namespace {

uint32_t roundDownTo16(uint32_t n) { return n & ~15u; }

bool sameState(const SortedTriangle& a, const SortedTriangle& b) {
  return a.colour == b.colour && a.texture == b.texture && a.kind == b.kind && a.material == b.material;
}

}  // namespace

void TransparentQueue::Reserve(uint32_t triangles) {
  uint32_t vertices = 3 * triangles;
  // Rounding down after adding 16 still leaves enough room: 3 vertices in an empty store give 19,
  // rounded to 16. Resizing may move the store, so a pointer from Alloc holds only until the next
  // Reserve or Alloc.
  if (m_vertices.size() - m_vertexCount < vertices) m_vertices.resize(roundDownTo16(m_vertexCount + vertices + 16));
  if (m_records.size() - m_count < triangles) m_records.resize(roundDownTo16(triangles + m_count + 16));
}

TransparentVertex* TransparentQueue::Alloc(int16_t material, CTexture* texture, int32_t kind,
                                           DWORD colour) {
  // A producer that did not reserve still gets room rather than writing past the store.
  Reserve(1);
  // m_count moves only in Add, so a second Alloc before Add reuses this same slot.
  SortedTriangle& record = m_records[m_count];
  record = SortedTriangle();
  record.firstVertex = m_vertexCount;
  record.colour = colour;
  record.kind = kind;
  // A textured triangle drops its material, so differing materials don't split a batch of one
  // texture.
  record.material = texture ? -1 : material;
  record.texture = texture;
  return &m_vertices[m_vertexCount];
}

uint32_t TransparentQueue::Add(const Matrix4& view) {
  SortedTriangle& added = m_records[m_count];
  const TransparentVertex* v = &m_vertices[added.firstVertex];
  Vec3 centroid = (v[0].position + v[1].position + v[2].position) * (1.0f / 3.0f);
  added.depth = centroid.TransformCoord(view).z;
  if (m_count > 0) {
    int32_t node = 0;
    for (;;) {
      // Deeper triangles go to the far side; equal depths keep their order of insertion.
      int32_t& link = m_records[node].depth < added.depth ? m_records[node].farChild : m_records[node].nearChild;
      // A negative link is a free place; link is a reference, so writing it attaches the new
      // record to its parent.
      if (link < 0) {
        link = static_cast<int32_t>(m_count);
        break;
      }
      node = link;
    }
  }
  m_vertexCount += 3;
  return ++m_count;
}

uint32_t TransparentQueue::Order() {
  m_drawOrder.clear();
  m_batches.clear();
  if (m_count == 0) return 0;
  m_drawOrder.reserve(m_records.size());
  Walk(0);
  return static_cast<uint32_t>(m_batches.size());
}

void TransparentQueue::Walk(int32_t root) {
  // In order, far side first. Iterative: a run of ever deeper triangles makes a long chain.
  std::vector<int32_t> pending;
  int32_t node = root;
  while (node >= 0 || !pending.empty()) {
    // pending holds nodes whose far side is still being walked. Depths 5, 9, 2 added in that order
    // come out as records 1, 0, 2.
    while (node >= 0) {
      pending.push_back(node);
      node = m_records[node].farChild;
    }
    node = pending.back();
    pending.pop_back();
    Output(static_cast<uint32_t>(node));
    node = m_records[node].nearChild;
  }
}

void TransparentQueue::Output(uint32_t index) {
  // Only neighbours in draw order may join, as merging others would break the depth order. A run
  // of 1025 equal triangles gives batches of 1024 and 1.
  bool joins = !m_drawOrder.empty() && sameState(m_records[m_drawOrder.back()], m_records[index]) &&
               m_batches.back() < kMaxBatch;
  m_drawOrder.push_back(index);
  if (joins) {
    ++m_batches.back();
  } else {
    m_batches.push_back(1);
  }
}

void TransparentQueue::Clear() {
  // The old records stay in place; Alloc resets each one, child links included, before it is used
  // again.
  m_count = 0;
  m_vertexCount = 0;
  m_drawOrder.clear();
  m_batches.clear();
}

void TransparentQueue::Free() {
  Clear();
  m_vertices = {};
  m_records = {};
  m_drawOrder = {};
  m_batches = {};
}
