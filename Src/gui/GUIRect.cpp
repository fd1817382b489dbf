/*
 * Tests and cuts rectangles by comparing their edges, with the far edge computed as origin plus
 * size.
 */
#include "gui/GUIRect.h"

#include <algorithm>

bool RectContains(const GUIRect& rect, int32_t px, int32_t py) {
  return px >= rect.x && px < rect.x + rect.width && py >= rect.y && py < rect.y + rect.height;
}

bool IntersectRectangles(GUIRect& out, const GUIRect& a, const GUIRect& b) {
  int32_t left = std::max(a.x, b.x), right = std::min(a.x + a.width, b.x + b.width);
  int32_t top = std::max(a.y, b.y), bottom = std::min(a.y + a.height, b.y + b.height);
  if (left >= right || top >= bottom) return false;
  // Written from locals, so `out` may be a or b itself.
  out = {left, top, right - left, bottom - top};
  return true;
}

void ClipRectTo(GUIRect& rect, const GUIRect* limit) {
  if (!limit) return;
  if (rect.x < limit->x) {
    // The width loses what the left edge gains, so the right edge stays put: x = -5, width 20
    // against a limit from 0 to 10 becomes 0 and 15, then the next test cuts it to 10.
    rect.width -= limit->x - rect.x;
    rect.x = limit->x;
  }
  if (rect.x + rect.width > limit->x + limit->width) rect.width = limit->x + limit->width - rect.x;
  if (rect.y < limit->y) {
    rect.height -= limit->y - rect.y;
    rect.y = limit->y;
  }
  if (rect.y + rect.height > limit->y + limit->height) rect.height = limit->y + limit->height - rect.y;
}
