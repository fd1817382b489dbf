#pragma once
// The terrain's octree as the projector passes use it: leaves hold index subsets into one of
// the terrain's vertex buffers, and a frustum collects the leaves it may see. How a terrain is
// cut into nodes is the terrain's business.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Vec3.h"

class CFrustum;
class IDirect3DDevice8;
class IDirect3DIndexBuffer8;

struct IndexSubset {
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
  int32_t baseVertex = 0;
  uint32_t lowestIndex = 0;
  uint32_t highestIndex = 0;
  uint32_t firstIndex = 0;
  uint32_t triangleCount = 0;
};

struct OctreeNode {
  enum TestState : uint8_t { kWhollyInside = 0, kTested = 1 };

  // Stream 0 must hold the node's vertex buffer. The triangles drawn, or -1 when a device call
  // fails.
  int32_t DrawIndexedSubset(IDirect3DDevice8* device, const IndexSubset& subset) const;

  std::unique_ptr<OctreeNode> children[8];
  Vec3 boundsMin, boundsMax;
  // A node with subsets is a leaf for collection.
  std::vector<IndexSubset> subsets;
  int32_t baseVertex = 0;
  int32_t vertexBuffer = 0;
  // Left by the last collection: whether the box had to be tested, or an ancestor lay inside.
  uint8_t testState = kTested;
};

class COctree {
 public:
  using NodeList = std::vector<OctreeNode*>;

  // Appends the leaves inside or crossing the frustum; nothing is removed from the list.
  void CollectInFrustum(NodeList& nodes, const CFrustum& frustum);
  static void CollectNode(OctreeNode* node, NodeList& nodes, const CFrustum& frustum, uint8_t testState);

  OctreeNode* GetRoot() const { return m_root.get(); }
  void SetRoot(std::unique_ptr<OctreeNode> root) { m_root = std::move(root); }

 private:
  std::unique_ptr<OctreeNode> m_root;
};
