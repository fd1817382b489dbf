/*
 * Draws a window's frame in layers: shadow, body, bars, then corners. Render first moves the
 * window inside the viewport, so that the frame is laid out from its final position. The texture
 * mappings are built from screen coordinates on each draw and therefore follow the window as it
 * moves. A missing bar or corner texture is logged at construction, and only that layer is left
 * out.
 */
#include "frontend/CGUIFrameWindow.h"

#include <algorithm>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/GUITextures.h"
#include "gui/GUIDraw.h"
#include "render/CTexture.h"

namespace {
constexpr D3DCOLOR kShade = 0x64000000;
constexpr int32_t kShadowOffset = 5;
constexpr int32_t kBar = 16;

// u = (along - start) / 64 and v = (across - edge) / 16 on a horizontal bar.
GUITexTransform horizontalBar(int32_t x, int32_t barY) {
  return {1.0f / 64.0f, 0.0f, 0.0f, 1.0f / 16.0f, -static_cast<float>(x) / 64.0f, -static_cast<float>(barY) / 16.0f};
}
// On a vertical bar u runs down and v across from right to left.
GUITexTransform verticalBar(int32_t top, int32_t edgeX) {
  // The texture repeats every 64 pixels down. Callers pass an edgeX one pixel left of the bar, so
  // v goes from -1/16 to -17/16 over its 16 pixels, one whole texture height.
  return {0.0f, 1.0f / 64.0f, -1.0f / 16.0f, 0.0f, -static_cast<float>(top) / 64.0f, static_cast<float>(edgeX) / 16.0f};
}
// The texture once over a 16 x 16 corner, mirrored in u, v or both.
GUITexTransform Corner(int32_t x, int32_t y, bool mirrorU, bool mirrorV) {
  const float size = static_cast<float>(kBar);
  GUITexTransform mapping = GUITexTransform::MapRect(static_cast<float>(x), static_cast<float>(y), size, size);
  if (mirrorU) {
    mapping.m11 = -mapping.m11;
    // Mirroring replaces u by 1 - u, so the scale changes sign and the offset becomes 1 - du. For
    // a corner at x = 100, du goes from -6.25 to 7.25, and u then runs from 1 at 100 down to 0 at
    // 116.
    mapping.du = 1.0f - mapping.du;
  }
  if (mirrorV) {
    mapping.m22 = -mapping.m22;
    mapping.dv = 1.0f - mapping.dv;
  }
  return mapping;
}

CTexture* loadFrameTexture(qorScene* scene, const char* name, const char* missing) {
  CTexture* texture = GameGUITexture(scene, name);
  if (!texture && scene) LogMessage(scene->GetConsole(), missing);
  return texture;
}
}  // namespace

CGUIFrameWindow::CGUIFrameWindow(qorScene* scene, int32_t left, int32_t top, int32_t w, int32_t h, const char* caption)
    : CGUIWindow(left, top, w, h, caption) {
  barTexture = loadFrameTexture(scene, "GUIBar", "GUI: Bar texture not found!");
  cornerTexture = loadFrameTexture(scene, "GUICorner", "GUI: Corner texture not found!");
}

void KeepOnScreen(CGUIObject& window, int32_t viewportWidth, int32_t viewportHeight) {
  int32_t nx = std::max(window.x, 0), ny = std::max(window.y, 0);
  // The right and bottom edges are checked last and win: a window 900 wide in a viewport of 800
  // ends at x = -100.
  if (nx + window.width > viewportWidth) nx = viewportWidth - window.width;
  if (ny + window.height > viewportHeight) ny = viewportHeight - window.height;
  // Moved by the difference rather than by setting x and y, so that the children go along.
  if (nx != window.x || ny != window.y) window.MoveBy(nx - window.x, ny - window.y);
}

int32_t CGUIFrameWindow::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  const D3DVIEWPORT8& viewport = scene->GetViewport();
  KeepOnScreen(*this, static_cast<int32_t>(viewport.Width), static_cast<int32_t>(viewport.Height));
  return CGUIWindow::Render(device, scene, clip);
}

void CGUIFrameWindow::DrawFrame(IDirect3DDevice8* device, qorScene*, const GUIRect* clip) {
  device->SetTexture(0, nullptr);
  // The shadow goes first, under the body; where the two overlap their shades add up, and only the
  // 5-pixel strip at the right and bottom shows the shadow alone.
  DrawRect(device, x + kShadowOffset, y + kShadowOffset, width, height, kShade, clip, nullptr, 0.0f);
  DrawRect(device, x, y, width, height, kShade, clip, nullptr, 0.0f);
  DrawBars(device, clip);
  // Corners come after the bars because they cover the bars' ends.
  DrawCorners(device, clip);
}

void CGUIFrameWindow::DrawBars(IDirect3DDevice8* device, const GUIRect* clip) const {
  if (!barTexture || !barTexture->Bind(device, 0)) return;
  // For a window 200 high the top bar covers rows 1 to 16, the side bars 15 to 183 and the bottom
  // bar 183 to 198, so they overlap slightly and leave no gap. Each mapping must start from the
  // same origin as its rectangle, or the pattern shifts along the bar.
  const GUITexTransform top = horizontalBar(x, y + 1), bottom = horizontalBar(x, y + height - 17);
  const GUITexTransform left = verticalBar(y + 15, x), right = verticalBar(y + 15, x + width - 18);
  DrawRect(device, x, y + 1, width, kBar, 0xFFFFFFFF, clip, &top, 0.0f);
  DrawRect(device, x, y + height - 17, width, kBar, 0xFFFFFFFF, clip, &bottom, 0.0f);
  DrawRect(device, x + 1, y + 15, kBar, height - 31, 0xFFFFFFFF, clip, &left, 0.0f);
  DrawRect(device, x + width - 17, y + 15, kBar, height - 31, 0xFFFFFFFF, clip, &right, 0.0f);
  // Unbound again so that untextured drawing after this does not pick up the bar texture.
  device->SetTexture(0, nullptr);
}

void CGUIFrameWindow::DrawCorners(IDirect3DDevice8* device, const GUIRect* clip) const {
  if (!cornerTexture || !cornerTexture->Bind(device, 0)) return;
  const int32_t right = x + width - kBar, bottom = y + height - kBar;
  const struct {
    int32_t x, y;
    bool mirrorU, mirrorV;
  } corners[] = {{x, y, false, false}, {right, y, true, false}, {right, bottom, true, true}, {x, bottom, false, true}};
  for (const auto& corner : corners) {
    const GUITexTransform mapping = Corner(corner.x, corner.y, corner.mirrorU, corner.mirrorV);
    DrawRect(device, corner.x, corner.y, kBar, kBar, 0xFFFFFFFF, clip, &mapping, 0.0f);
  }
  device->SetTexture(0, nullptr);
}
