// The window's frame: background, title bar with caption, and scroll bar with its thumb.
#include <algorithm>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "gui/CGUIWindow.h"
#include "gui/GUIDraw.h"
#include "render/CTexture.h"

namespace {
// Colours are packed as alpha, red, green, blue, a byte each: the shadow is black at alpha 0x60,
// 96 of 255.
constexpr D3DCOLOR kDropShadow = 0x60000000;
constexpr D3DCOLOR kRoundedTitle = 0xBCFF9200;
constexpr D3DCOLOR kEdgeLight = 0x80C8C8C8;
constexpr D3DCOLOR kEdgeDark = 0x80000000;
constexpr D3DCOLOR kBoxFill = 0x80808080;
constexpr D3DCOLOR kArrowColour = 0xFFC8C8C8;
constexpr int32_t kArrowSize = 7;
constexpr int32_t kShadowOffset = 5;
constexpr int32_t kCaptionX = 8, kCaptionY = 2;
}  // namespace

// The order is the painting order, so the title and scroll bars lie over the background.
// DrawScrollBar also positions the thumb, which therefore keeps its old place while the bar is
// switched off.
void CGUIWindow::DrawFrame(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  if (border || useBackColor) DrawBackground(device, clip);
  if (titleBar) DrawTitleBar(device, scene, clip);
  if (scrollBar) DrawScrollBar(device, scene, clip);
}

void CGUIWindow::DrawBackground(IDirect3DDevice8* device, const GUIRect* clip) {
  const D3DCOLOR fill = useBackColor ? backColor : 0;
  GUITexTransform mapping{};
  const GUITexTransform* transform = nullptr;
  if (backgroundTexture) {
    backgroundTexture->Bind(device, 0);
    // Spreads the texture once over the window: at x 100 and width 200, the pixel at 150 gets u =
    // 150/200 - 100/200 = 0.25.
    mapping = GUITexTransform::MapRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                       static_cast<float>(height));
    mapping.du += texOffsetU;
    mapping.dv += texOffsetV;
    transform = &mapping;
    // Advanced after the mapping is taken, so this draw still uses the old offset. The speeds
    // count per drawn frame, not per second.
    texOffsetU += texSpeedU;
    texOffsetV += texSpeedV;
  } else {
    device->SetTexture(0, nullptr);
  }
  if (rounded) {
    // The shadow goes first, so that the frame lies over it and a strip 5 pixels wide shows at the
    // right and below.
    if (titleBar) DrawShape(frameShape, device, x + kShadowOffset, y + kShadowOffset, kDropShadow, clip, transform, 1, 1);
    DrawShape(frameShape, device, x, y, fill, clip, transform, 1.0f, 1.0f);
  } else {
    // With a border, the raised look gives light 0xFFFF4040 and dark 0xFF000000, and the flat one
    // 0xFF000000 and 0xFF404040. Without a border one of the two is 0, which DrawBevelRect skips,
    // and the other has no alpha.
    const D3DCOLOR opaque = border ? 0xFF000000 : 0;
    const D3DCOLOR light = flatBorder ? opaque : opaque | 0xFF4040;
    const D3DCOLOR dark = flatBorder ? opaque | 0x404040 : opaque;
    DrawBevelRect(device, x, y, width, height, fill, light, dark, clip, transform);
  }
  // The title band and the scroll bar bind nothing of their own, so a texture left bound here
  // would show in them.
  if (backgroundTexture) device->SetTexture(0, nullptr);
}

void CGUIWindow::DrawTitleBar(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  if (rounded) {
    // The band is clipped to the parent's area too, so a nested window stays inside it.
    GUIRect band{x, y, width, titleHeight};
    ClipRectTo(band, clip);
    D3DCOLOR colour = hovered ? kRoundedTitle | 0xFF000000 : kRoundedTitle;
    // Draws the whole frame shape again but clips it to the band, so the title follows the frame's
    // rounded top corners exactly.
    if (band.width > 0 && band.height > 0) DrawShape(frameShape, device, x, y, colour, &band, nullptr, 1.0f, 1.0f);
  } else if (width > 0) {
    DrawBevelRect(device, x, y, width, kTitleBand, hovered ? 0xC8808080 : 0x80808080, kEdgeLight, kEdgeDark, clip,
                  nullptr);
  }
  CConsole* console = scene ? scene->GetConsole() : nullptr;
  if (!console) return;
  // A title height of 20 gives letters 16 wide and 18 high, set 13 apart, so neighbouring cells
  // overlap by 3 pixels.
  DrawGUIText(device, FontSheet(*console), console->GetGlyphTable(), x + kCaptionX, y + kCaptionY, titleHeight - 4,
              titleHeight - 2, titleHeight - 7, name.c_str(), 0xFFFFFFFF, clip);
  // Text leaves its font sheet bound, and the scroll bar drawn next is meant to be plain colour.
  device->SetTexture(0, nullptr);
}

void CGUIWindow::DrawScrollBar(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  const int32_t title = titleBar ? kTitleBand : 0;
  const GUIRect bar = scrollVertical
                          ? GUIRect{x + width - kScrollBarSize, y + title, kScrollBarSize, height - title}
                          : GUIRect{x, y + height - kScrollBarSize, width, kScrollBarSize};
  if ((scrollVertical ? bar.height : bar.width) > 0)
    DrawBevelRect(device, bar.x, bar.y, bar.width, bar.height, 0x00404040, 0x80808080, 0x80646464, clip, nullptr);
  scrollThumb.SetSize(kScrollBarSize, kScrollBarSize);
  if (scrollVertical) {
    DrawVerticalScrollBar(device, bar, clip);
  } else {
    DrawHorizontalScrollBar(device, bar, clip);
  }
  // Rendered last, after the helpers have corrected its position, so it lies over the track in the
  // right place within the same frame.
  scrollThumb.Render(device, scene, clip);
}

void CGUIWindow::DrawVerticalScrollBar(IDirect3DDevice8* device, const GUIRect& bar, const GUIRect* clip) {
  const int32_t half = kScrollBarSize / 2;
  DrawArrow(device, bar.x + half, bar.y + half, kArrowSize, 0.0f, kArrowColour, clip, nullptr);
  DrawArrow(device, bar.x + half, bar.y + bar.height - half, kArrowSize, 180.0f, kArrowColour, clip, nullptr);
  // A thumb placed beyond the track comes back to its end: the layout then shows the last rows.
  int32_t thumbY = std::max(scrollThumb.y, bar.y + kScrollBarSize);
  // The thumb's top stops two boxes above the bar's end, one for the arrow and one for the thumb
  // itself. On a bar shorter than three boxes the limits cross, and this one wins because it is
  // applied last; std::clamp would not allow crossed limits.
  thumbY = std::min(thumbY, bar.y + bar.height - 2 * kScrollBarSize);
  scrollThumb.SetPos(bar.x, thumbY);
}

// The same steps along x: the thumb's y is pinned to the bar and its x is held between the two
// arrow boxes.
void CGUIWindow::DrawHorizontalScrollBar(IDirect3DDevice8* device, const GUIRect& bar, const GUIRect* clip) {
  const int32_t half = kScrollBarSize / 2;
  const int32_t rightBox = bar.x + bar.width - kScrollBarSize;
  for (int32_t boxX : {bar.x, rightBox})
    DrawBevelRect(device, boxX, bar.y, kScrollBarSize, kScrollBarSize, kBoxFill, kEdgeLight, kEdgeDark, clip, nullptr);
  DrawArrow(device, bar.x + half, bar.y + half, kArrowSize, -90.0f, kArrowColour, clip, nullptr);
  DrawArrow(device, rightBox + half, bar.y + half, kArrowSize, 90.0f, kArrowColour, clip, nullptr);
  int32_t thumbX = std::max(scrollThumb.x, bar.x + kScrollBarSize);
  thumbX = std::min(thumbX, bar.x + bar.width - 2 * kScrollBarSize);
  scrollThumb.SetPos(thumbX, bar.y);
}
