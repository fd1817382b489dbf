#include "gui/MessagePlace.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {
// A frame's drop shadow and some air.
constexpr int32_t kClearance = 8;
constexpr int32_t kStep = 4;

// The left edge nearest `line`'s at which it fits across the screen between the windows that
// cross its band, or -1 when it fits nowhere.
int32_t nearestFreeLeft(const std::vector<GUIRect>& windows, const GUIRect& line, int32_t screenWidth) {
  std::vector<std::pair<int32_t, int32_t>> blocked;
  for (const GUIRect& window : windows)
    if (window.y - kClearance < line.y + line.height && line.y < window.y + window.height + kClearance)
      blocked.emplace_back(window.x - kClearance, window.x + window.width + kClearance);
  std::sort(blocked.begin(), blocked.end());
  int32_t best = -1, bestDistance = INT_MAX;
  auto consider = [&](int32_t from, int32_t to) {
    if (to - from < line.width) return;
    const int32_t left = std::clamp(line.x, from, to - line.width);
    if (std::abs(left - line.x) < bestDistance) {
      best = left;
      bestDistance = std::abs(left - line.x);
    }
  };
  int32_t clearFrom = 0;
  for (const auto& [from, to] : blocked) {
    consider(clearFrom, from);
    clearFrom = std::max(clearFrom, to);
  }
  consider(clearFrom, screenWidth);
  return best;
}
}  // namespace

std::optional<GUIRect> PlaceClearOfWindows(const std::vector<GUIRect>& windows, const GUIRect& line, MessagePlacement placement,
                            int32_t screenWidth, int32_t screenHeight, bool farther) {
  // A line at the bottom moves up, one in the middle either way, one at the top down.
  const std::vector<int32_t> directions = placement == kMessageBottom   ? std::vector<int32_t>{-1}
                                          : placement == kMessageMiddle ? std::vector<int32_t>{-1, 1}
                                                                        : std::vector<int32_t>{1};
  const int32_t reach = farther ? screenHeight : placement == kMessageMiddle ? screenHeight / 4 : screenHeight / 2;
  for (int32_t moved = 0; moved <= reach; moved += kStep)
    for (int32_t direction : directions) {
      GUIRect candidate = line;
      candidate.y += direction * moved;
      if (candidate.y < 0 || candidate.y + candidate.height > screenHeight) continue;
      candidate.x = nearestFreeLeft(windows, candidate, screenWidth);
      if (candidate.x >= 0) return candidate;
    }
  return std::nullopt;
}
