/*
 * Finds the octree nodes in view and draws their index subsets. CollectInFrustum walks down from
 * the root, appending to the caller's list, and each visited node keeps its test state.
 */
#include "render/COctree.h"

#include "core/CFrustum.h"
#include "platform/d3d8/d3d8.h"

int32_t OctreeNode::DrawIndexedSubset(IDirect3DDevice8* device, const IndexSubset& subset) const {
  // A damaged subset would wrap its vertex count round to four billion.
  if (subset.highestIndex < subset.lowestIndex) return 0;
  if (FAILED(device->SetIndices(subset.indexBuffer, static_cast<UINT>(baseVertex + subset.baseVertex)))) return -1;
  // Both ends count: indices 10 to 14 span 5 vertices.
  UINT vertexCount = subset.highestIndex - subset.lowestIndex + 1;
  if (FAILED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, subset.lowestIndex, vertexCount, subset.firstIndex,
                                          subset.triangleCount)))
    return -1;
  return static_cast<int32_t>(subset.triangleCount);
}

void COctree::CollectInFrustum(NodeList& nodes, const CFrustum& frustum) {
  if (m_root) CollectNode(m_root.get(), nodes, frustum, OctreeNode::kTested);
}

void COctree::CollectNode(OctreeNode* node, NodeList& nodes, const CFrustum& frustum, uint8_t testState) {
  node->testState = testState;
  if (testState == OctreeNode::kTested) {
    int32_t test = frustum.TestBox(node->boundsMin, node->boundsMax);
    if (test == CFrustum::kOutside) return;
    // Children inherit this state and skip the box test, since a box inside the frustum holds
    // theirs too.
    if (test == CFrustum::kInside) node->testState = OctreeNode::kWhollyInside;
  }
  // A node with subsets ends the descent; its children are not visited.
  if (!node->subsets.empty()) {
    nodes.push_back(node);
    return;
  }
  for (const auto& child : node->children)
    if (child) CollectNode(child.get(), nodes, frustum, node->testState);
}
