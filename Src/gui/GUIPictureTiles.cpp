// The picture's tile packer. Each step puts the best-scoring texture size at the top-left of
// what is left and packs the rest: a strip below or to the right, or an L-shape cut the way
// that keeps the larger texture total. Cutting both ways at every step grows exponentially, so
// each remainder is planned once: its plan depends only on its size and on whether it starts
// past the first row and column, which decides its one-pixel overlap.
#include <algorithm>
#include <unordered_map>

#include "gui/GUIPicture.h"

namespace {

using TileSize = GUIPicture::TileSize;
using TileNode = GUIPicture::TileNode;

enum class Rest { kNone, kBelow, kRight, kSplitV, kSplitH };

struct Plan {
  TileSize tile;
  int32_t coveredWidth, coveredHeight;
  Rest rest;
  uint64_t textureArea;  // of the whole subtree
};

struct Parts {
  GUIRect rects[2];
  int count = 0;
  void Add(GUIRect part) {
    // Neighbours share a row or column, which hides the seams of texture filtering.
    if (part.y > 0) {
      --part.y;
      ++part.height;
    }
    if (part.x > 0) {
      --part.x;
      ++part.width;
    }
    rects[count++] = part;
  }
};

Parts partsOf(const GUIRect& r, int32_t m, int32_t t, Rest rest) {
  Parts parts;
  switch (rest) {
    case Rest::kNone: break;
    case Rest::kBelow: parts.Add({r.x, r.y + t, r.width, r.height - t}); break;
    case Rest::kRight: parts.Add({r.x + m, r.y, r.width - m, r.height}); break;
    case Rest::kSplitV:
      parts.Add({r.x, r.y + t, m, r.height - t});
      parts.Add({r.x + m, r.y, r.width - m, r.height});
      break;
    case Rest::kSplitH:
      parts.Add({r.x, r.y + t, r.width, r.height - t});
      parts.Add({r.x + m, r.y, r.width - m, t});
      break;
  }
  return parts;
}

class TilePlanner {
 public:
  explicit TilePlanner(const std::vector<TileSize>& candidates) : m_candidates(candidates) {}

  std::unique_ptr<TileNode> Build(const GUIRect& area) {
    const Plan plan = PlanFor(area);
    auto node = std::make_unique<TileNode>();
    node->area = {area.x, area.y, plan.coveredWidth, plan.coveredHeight};
    node->tileWidth = plan.tile.width;
    node->tileHeight = plan.tile.height;
    const Parts parts = partsOf(area, plan.coveredWidth, plan.coveredHeight, plan.rest);
    for (int i = 0; i < parts.count; ++i) node->children.push_back(Build(parts.rects[i]));
    return node;
  }

 private:
  static uint64_t KeyOf(const GUIRect& area) {
    return uint64_t(uint32_t(area.width)) << 32 | uint64_t(uint32_t(area.height)) << 2 | (area.x > 0) << 1 |
           (area.y > 0);
  }

  Plan PlanFor(const GUIRect& area) {
    const uint64_t key = KeyOf(area);
    if (auto found = m_plans.find(key); found != m_plans.end()) return found->second;
    Plan plan = Choose(area);
    m_plans.emplace(key, plan);
    return plan;
  }

  // Fraction of the area covered times the fraction of the tile used; ties go to the later.
  Plan Choose(const GUIRect& area) {
    Plan plan{};
    double best = -1.0;
    const double areaPixels = double(area.width) * double(area.height);
    for (const TileSize& size : m_candidates) {
      const auto m = static_cast<int32_t>(std::min<int64_t>(size.width, area.width));
      const auto t = static_cast<int32_t>(std::min<int64_t>(size.height, area.height));
      const double covered = double(m) * double(t);
      const double score = covered * covered / (areaPixels * double(size.width) * double(size.height));
      if (score < best) continue;
      best = score;
      plan.tile = size;
      plan.coveredWidth = m;
      plan.coveredHeight = t;
    }
    const int32_t m = plan.coveredWidth, t = plan.coveredHeight;
    if (m == area.width) {
      plan.rest = t < area.height ? Rest::kBelow : Rest::kNone;
    } else if (t == area.height) {
      plan.rest = Rest::kRight;
    } else {
      const uint64_t splitV = RestArea(area, m, t, Rest::kSplitV), splitH = RestArea(area, m, t, Rest::kSplitH);
      plan.rest = splitV < splitH ? Rest::kSplitH : Rest::kSplitV;
    }
    plan.textureArea = uint64_t{plan.tile.width} * plan.tile.height + RestArea(area, m, t, plan.rest);
    return plan;
  }

  uint64_t RestArea(const GUIRect& area, int32_t m, int32_t t, Rest rest) {
    const Parts parts = partsOf(area, m, t, rest);
    uint64_t total = 0;
    for (int i = 0; i < parts.count; ++i) total += PlanFor(parts.rects[i]).textureArea;
    return total;
  }

  const std::vector<TileSize>& m_candidates;
  std::unordered_map<uint64_t, Plan> m_plans;
};

}  // namespace

std::unique_ptr<TileNode> GUIPicture::BuildTiles(const std::vector<TileSize>& candidates, const GUIRect& area) {
  if (candidates.empty() || area.width <= 0 || area.height <= 0) return nullptr;
  return TilePlanner(candidates).Build(area);
}
