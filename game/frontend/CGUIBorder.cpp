/*
 * Draws the panel's frame and, when the scroll bar is on, a black strip with its own frame and an
 * 8 x 8 thumb.
 */
#include "frontend/CGUIBorder.h"

#include <algorithm>

#include "frontend/DrawBorderFrame.h"
#include "frontend/GUITextures.h"
#include "gui/GUIDraw.h"

CGUIBorder::CGUIBorder(qorScene* scene, int32_t left, int32_t top, int32_t w, int32_t h, const char* caption)
    : CGUIWindow(left, top, w, h, caption), borderTexture(GameGUITexture(scene, "GUIBorder")) {}

void CGUIBorder::DrawFrame(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  DrawBorderFrame(device, x, y - 1, width, height + 2, borderTexture, clip);
  if (scrollBar) DrawScrollBar(device, scene, clip);
}

void CGUIBorder::DrawScrollBar(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  // The 8-pixel strip straddles the right edge, four pixels to each side.
  const int32_t bx = x + width - 4, by = y + 4;
  device->SetTexture(0, nullptr);
  DrawRect(device, bx, by, 8, height - 8, 0xFF000000, clip, nullptr, 0.0f);
  DrawBorderFrame(device, bx, by, 8, height - 8, borderTexture, clip);
  // The thumb stays within the strip, from y + 4 to y + height - 4. The inner max keeps the upper
  // bound from falling below the lower one when the panel is under 16 pixels high, as clamp
  // requires.
  scrollThumb.SetPos(bx, std::clamp(scrollThumb.y, y + 4, std::max(y + 4, y + height - 12)));
  scrollThumb.SetSize(8, 8);
  scrollThumb.Render(device, scene, clip);
}
