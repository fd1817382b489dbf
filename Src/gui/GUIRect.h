#pragma once
// The GUI's rectangles: {x, y, width, height} in absolute back-buffer pixels, for controls,
// children and clip areas alike.
#include <cstdint>

struct GUIRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const GUIRect&) const = default;
};

// Half-open: the right and bottom edges lie outside.
bool RectContains(const GUIRect& rect, int32_t px, int32_t py);
// The overlap of a and b; false, leaving `out` as it was, when they do not overlap (touching
// edges do not).
bool IntersectRectangles(GUIRect& out, const GUIRect& a, const GUIRect& b);
// Shrinks `rect` in place to lie inside `limit`; a null limit changes nothing. Rectangles that do
// not overlap leave a zero or negative size.
void ClipRectTo(GUIRect& rect, const GUIRect* limit);
