/*
 * Draws a frame as four one-pixel rectangles, each with a transform that turns screen positions
 * into texture coordinates, so the pattern starts at the frame's own corner wherever it stands.
 */
#include "frontend/DrawBorderFrame.h"

#include "gui/GUIDraw.h"
#include "render/CTexture.h"

namespace {
constexpr float kRepeat = 32.0f;

// u runs along a horizontal edge, v across it.
GUITexTransform AlongX(int32_t x, int32_t edgeY) {
  // For x = 100 the pixel at 116 gets u = 116/32 - 100/32 = 0.5, half a repeat.
  return {1.0f / kRepeat, 0.0f, 0.0f, 1.0f, -static_cast<float>(x) / kRepeat, -static_cast<float>(edgeY)};
}
// u runs down a vertical edge, v across it from right to left.
GUITexTransform alongY(int32_t y, int32_t edgeX) {
  return {0.0f, 1.0f / kRepeat, -1.0f, 0.0f, -static_cast<float>(y) / kRepeat, static_cast<float>(edgeX)};
}
}  // namespace

void DrawBorderFrame(IDirect3DDevice8* device, int32_t x, int32_t y, int32_t width, int32_t height, CTexture* texture,
                     const GUIRect* clip) {
  // If binding fails, stage 0 is emptied so that the edges do not pick up a texture left from
  // earlier drawing.
  if (texture && !texture->Bind(device, 0)) device->SetTexture(0, nullptr);
  // The last row and column lie inside the size: y = 10 and height 20 put the bottom edge at 29.
  const int32_t bottom = y + height - 1, right = x + width - 1;
  GUITexTransform top = AlongX(x, y), low = AlongX(x, bottom), left = alongY(y, x), side = alongY(y, right);
  DrawRect(device, x, y, width, 1, 0xFFFFFFFF, clip, &top, 0.0f);
  DrawRect(device, x, bottom, width, 1, 0xFFFFFFFF, clip, &low, 0.0f);
  DrawRect(device, x, y, 1, height, 0xFFFFFFFF, clip, &left, 0.0f);
  DrawRect(device, right, y, 1, height, 0xFFFFFFFF, clip, &side, 0.0f);
  if (texture) device->SetTexture(0, nullptr);
}
