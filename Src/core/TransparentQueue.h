#pragma once
// The depth-sorted queue of blended triangles of one frame. Producers reserve room, allocate a
// triangle, write its three vertices and add it; adding files it in a search tree by view
// depth, and one in-order walk gives the back-to-front order in batches of equal state.
#include <cstdint>
#include <vector>

#include "core/Vec3.h"
#include "platform/win32/WinTypes.h"

class CTexture;
struct Matrix4;

// Position, normal and two texture coordinate pairs: 40 bytes.
struct TransparentVertex {
  Vec3 position;
  Vec3 normal;
  float u0 = 0.0f, v0 = 0.0f;
  float u1 = 0.0f, v1 = 0.0f;
};
static_assert(sizeof(TransparentVertex) == 40);

struct SortedTriangle {
  uint32_t firstVertex = 0;
  int32_t farChild = -1;
  int32_t nearChild = -1;
  float depth = 0.0f;
  DWORD colour = 0;  // the texture factor it is drawn with
  CTexture* texture = nullptr;
  int32_t kind = 0;
  int16_t material = -1;
};

class TransparentQueue {
 public:
  // Triangles of one batch at most: 3072 vertices of the dynamic buffer.
  static constexpr uint32_t kMaxBatch = 1024;

  // Room for this many more triangles.
  void Reserve(uint32_t triangles);
  // The three vertices of a new triangle; nothing is committed until Add.
  TransparentVertex* Alloc(int16_t material, CTexture* texture, int32_t kind, DWORD colour);
  // Files the triangle last allocated by the view depth of its centroid; returns the count.
  uint32_t Add(const Matrix4& view);
  // Writes the draw order, farthest first, and the batches; returns the batch count.
  uint32_t Order();
  // Empties the queue for the next frame, keeping its storage.
  void Clear();
  // Frees the storage.
  void Free();

  uint32_t GetCount() const { return m_count; }
  const SortedTriangle& GetTriangle(uint32_t index) const { return m_records[index]; }
  const TransparentVertex* GetVertices(uint32_t index) const { return &m_vertices[m_records[index].firstVertex]; }
  const std::vector<uint32_t>& GetDrawOrder() const { return m_drawOrder; }
  const std::vector<uint32_t>& GetBatches() const { return m_batches; }

 private:
  void Walk(int32_t root);
  void Output(uint32_t index);

  std::vector<TransparentVertex> m_vertices;  // size is the capacity
  uint32_t m_vertexCount = 0;
  std::vector<SortedTriangle> m_records;  // size is the capacity
  uint32_t m_count = 0;
  std::vector<uint32_t> m_drawOrder;
  std::vector<uint32_t> m_batches;
};
