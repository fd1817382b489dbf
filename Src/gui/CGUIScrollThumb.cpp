/*
 * Draws the thumb as a yellow bevelled rectangle, more opaque while hovered, and nothing while
 * hidden.
 */
#include "gui/CGUIScrollThumb.h"

#include "gui/GUIDraw.h"

int32_t CGUIScrollThumb::Render(IDirect3DDevice8* device, qorScene*, const GUIRect* clip) {
  if (!visible) return 0;
  DrawBevelRect(device, x, y, width, height, hovered ? 0xC8C8C800 : 0x80C8C800, 0x80C8C8C8, 0x80000000, clip,
                nullptr);
  return 1;
}
