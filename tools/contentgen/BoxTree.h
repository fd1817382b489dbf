#pragma once
// A hierarchy of boxes over items that have boxes of their own, so that a ray visits only the
// items whose boxes it meets: a bake casts millions of rays at a hundred groups of triangles.
#include <cstdint>
#include <vector>

#include "core/Vec3.h"

namespace contentgen {

struct Bounds {
  Vec3 low, high;
};

// The box that holds both.
Bounds Joined(const Bounds& a, const Bounds& b);

// Whether the ray meets the box within the distance. A box that holds another is met by every
// ray that meets the other, whatever the rounding.
bool RayMeetsBox(const Vec3& from, const Vec3& direction, float distance, const Bounds& box);

class BoxTree {
 public:
  void Build(const std::vector<Bounds>& items);

  // Calls `visit(item)` for each item whose box the ray meets, until one answers true.
  template <class Visit>
  bool AnyAlong(const Vec3& from, const Vec3& direction, float distance, Visit&& visit) const {
    if (m_nodes.empty()) return false;
    uint32_t pending[64];
    int count = 0;
    pending[count++] = 0;
    while (count > 0) {
      const Node& node = m_nodes[pending[--count]];
      if (!RayMeetsBox(from, direction, distance, node.box)) continue;
      if (node.leaf) {
        if (visit(node.index)) return true;
        continue;
      }
      pending[count++] = uint32_t(&node - m_nodes.data()) + 1;
      pending[count++] = node.index;
    }
    return false;
  }

 private:
  // A leaf's index is its item's; an inner node has its first child right after it and its
  // second at `index`.
  struct Node {
    Bounds box;
    uint32_t index = 0;
    bool leaf = false;
  };
  // Builds over order[begin, end), which it reorders.
  uint32_t build(const std::vector<Bounds>& items, std::vector<uint32_t>& order, uint32_t begin, uint32_t end);

  std::vector<Node> m_nodes;
};

}  // namespace contentgen
