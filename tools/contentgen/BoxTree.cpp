/*
 * Sorts boxes into a binary tree held in one flat vector, and tests a ray against a box. Build
 * orders item indices, not the items, and its recursive half writes each node before its children:
 * the left child directly follows its parent, while the parent's index names the right one. In a
 * leaf that same index is the item's place in the caller's vector.
 */
#include "BoxTree.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

float along(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Twice the middle, as the halving is left out: a side from 2 to 6 gives 8. That is enough for
// comparing items with each other.
float centre(const Bounds& box, int axis) { return along(box.low, axis) + along(box.high, axis); }

int longestAxis(const Bounds& box) {
  Vec3 size = box.high - box.low;
  return size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
}

}  // namespace

Bounds Joined(const Bounds& a, const Bounds& b) {
  return {Vec3(std::min(a.low.x, b.low.x), std::min(a.low.y, b.low.y), std::min(a.low.z, b.low.z)),
          Vec3(std::max(a.high.x, b.high.x), std::max(a.high.y, b.high.y), std::max(a.high.z, b.high.z))};
}

// Narrows the stretch of ray inside the box axis by axis; touching counts as meeting. From x = 0
// along +x, a box from 2 to 5 with `distance` 1 gives enter = 2, leave = 1: a miss. `distance`
// counts in lengths of `direction`.
bool RayMeetsBox(const Vec3& from, const Vec3& direction, float distance, const Bounds& box) {
  float enter = 0, leave = distance;
  const float origin[3] = {from.x, from.y, from.z}, dir[3] = {direction.x, direction.y, direction.z};
  const float lo[3] = {box.low.x, box.low.y, box.low.z}, hi[3] = {box.high.x, box.high.y, box.high.z};
  for (int axis = 0; axis < 3; ++axis) {
    // A ray all but parallel to this pair of faces never crosses them usefully, so only its origin
    // decides, and no division by nearly zero takes place.
    if (std::fabs(dir[axis]) < 1e-9f) {
      if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - origin[axis]) / dir[axis], t1 = (hi[axis] - origin[axis]) / dir[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

void BoxTree::Build(const std::vector<Bounds>& items) {
  m_nodes.clear();
  std::vector<uint32_t> order(items.size());
  for (uint32_t k = 0; k < items.size(); ++k) order[k] = k;
  if (!items.empty()) build(items, order, 0, uint32_t(items.size()));
}

// A node's box joins its items' boxes exactly, so that it holds each of them.
uint32_t BoxTree::build(const std::vector<Bounds>& items, std::vector<uint32_t>& order, uint32_t begin,
                       uint32_t end) {
  Bounds bounds = items[order[begin]];
  for (uint32_t k = begin + 1; k < end; ++k) bounds = Joined(bounds, items[order[k]]);
  uint32_t index = uint32_t(m_nodes.size());
  m_nodes.push_back({bounds, order[begin], end - begin == 1});
  if (end - begin == 1) return index;
  // Halves by the items' middles along the longest side of their spread.
  Bounds middles{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  for (uint32_t k = begin; k < end; ++k) {
    const Bounds& item = items[order[k]];
    Vec3 c(centre(item, 0), centre(item, 1), centre(item, 2));
    middles = Joined(middles, {c, c});
  }
  int axis = longestAxis(middles);
  // Splits by count, not by place, so both halves hold something even when all middles coincide,
  // and the recursion ends: 3 items become 1 and 2.
  uint32_t half = begin + (end - begin) / 2;
  std::nth_element(order.begin() + begin, order.begin() + half, order.begin() + end,
                   [&](uint32_t a, uint32_t b) { return centre(items[a], axis) < centre(items[b], axis); });
  build(items, order, begin, half);
  // Assigned through the index because the recursion may reallocate m_nodes, which would leave a
  // reference dangling; C++17 evaluates the right side before it looks up the node.
  m_nodes[index].index = build(items, order, half, end);
  return index;
}

}  // namespace contentgen
