/*
 * Draws a title three times in the console's font at small offsets from the window's corner.
 * Without a console or a title it returns early and leaves the device untouched.
 */
#include "frontend/DrawFrameTitle.h"

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "gui/CGUIObject.h"
#include "gui/GUIDraw.h"

void DrawFrameTitle(IDirect3DDevice8* device, qorScene* scene, const CGUIObject& window, const char* title,
                    const GUIRect* clip) {
  CConsole* console = scene->GetConsole();
  if (!console || !title) return;
  // Drawn in this order: the half-transparent black layers come first so that the opaque one ends
  // up on top.
  const struct {
    int32_t dx, dy, glyphWidth, glyphHeight;
    D3DCOLOR colour;
  } layers[] = {{15, -1, 12, 16, 0x80000000}, {17, 1, 16, 16, 0x80000000}, {16, 0, 11, 15, 0xFFFFFF64}};
  for (const auto& layer : layers)
    DrawGUIText(device, console->GetFontTexture(), console->GetGlyphTable(), window.x + layer.dx, window.y + layer.dy,
                layer.glyphWidth, layer.glyphHeight, 10, title, layer.colour, clip);
  device->SetTexture(0, nullptr);
}
