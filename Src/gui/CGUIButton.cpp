/*
 * Draws a button as a mapped rectangle, a caption and, when selected, a frame, and turns mouse
 * tests into answers or posted events. Render works back to front: the frame, the picture, then
 * the caption on top, with stage 0 rebound in between. The press and hover tests answer the button
 * or null, which tells the caller whether to look further, while the click handlers answer nothing
 * and only post.
 */
#include "gui/CGUIButton.h"

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "gui/GUIDraw.h"
#include "render/CTexture.h"

namespace {
constexpr D3DCOLOR kSelectionLight = 0xC8FFFF00;
constexpr D3DCOLOR kSelectionDark = 0xC8808000;
constexpr D3DCOLOR kCaptionColour = 0xC8C8C8C8;
constexpr int32_t kCaptionGlyphWidth = 10, kCaptionGlyphHeight = 14, kCaptionAdvance = 10;
constexpr int32_t kCaptionX = 2, kCaptionRise = 16;
}  // namespace

CGUIButton::CGUIButton(int32_t left, int32_t top, int32_t w, int32_t h, const char* caption, CTexture* picture)
    : texture(picture) {
  x = left;
  y = top;
  width = w;
  height = h;
  name = caption ? caption : "";
}

int32_t CGUIButton::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  if (!visible) return 0;
  GUIRect own = GetRect();
  // `own` cuts the caption at the button's edges; the picture and the frame get the caller's
  // `clip`, since the frame lies outside the button.
  ClipRectTo(own, clip);
  if (selected) DrawSelection(device, clip);
  if (!texture || !texture->Bind(device, 0)) device->SetTexture(0, nullptr);
  const auto tx = static_cast<int32_t>(static_cast<float>(x) + texOffsetU);
  const auto ty = static_cast<int32_t>(static_cast<float>(y) + texOffsetV);
  // Fractions of a pixel are dropped: a width of 33 at scale 0.5 gives a span of 16.
  const auto tw = static_cast<int32_t>(static_cast<float>(width) * texScaleU);
  const auto th = static_cast<int32_t>(static_cast<float>(height) * texScaleV);
  const GUITexTransform mapping = GUITexTransform::MapRect(static_cast<float>(tx), static_cast<float>(ty),
                                                           static_cast<float>(tw), static_cast<float>(th));
  if (width > 0 && height > 0 && colour != 0) DrawRect(device, x, y, width, height, colour, clip, &mapping, 0.0f);
  device->SetTexture(0, nullptr);
  if (CConsole* console = scene->GetConsole())
    DrawGUIText(device, console->GetFontTexture(), console->GetGlyphTable(), x + kCaptionX, y + height - kCaptionRise,
                kCaptionGlyphWidth, kCaptionGlyphHeight, kCaptionAdvance, name.c_str(), kCaptionColour, &own);
  return 1;
}

// A frame one pixel outside the rectangle, lit at the top and right.
void CGUIButton::DrawSelection(IDirect3DDevice8* device, const GUIRect* clip) const {
  if (width + 2 <= 0 || height + 2 <= 0) return;
  device->SetTexture(0, nullptr);
  DrawRect(device, x - 1, y - 1, width + 2, 1, kSelectionLight, clip, nullptr, 0.0f);
  // The columns come after the rows and so are blended over the corners. With x 10 and width 50
  // the frame covers columns 9 to 60.
  DrawRect(device, x - 1, y + height, width + 2, 1, kSelectionDark, clip, nullptr, 0.0f);
  DrawRect(device, x - 1, y - 1, 1, height + 2, kSelectionDark, clip, nullptr, 0.0f);
  DrawRect(device, x + width, y - 1, 1, height + 2, kSelectionLight, clip, nullptr, 0.0f);
}

CGUIObject* CGUIButton::HitLeftPress(int32_t px, int32_t py) {
  return draggable && IsShownAt(px, py) ? this : nullptr;
}

CGUIObject* CGUIButton::HitHover(int32_t px, int32_t py) {
  if (!enabled || !IsShownAt(px, py)) return nullptr;
  // Posted on each call that hits, so the event can repeat while the pointer rests here.
  PostEvent(this, kGUIEventHover, id);
  return this;
}

void CGUIButton::OnClick(int32_t px, int32_t py) {
  if (IsShownAt(px, py)) PostEvent(this, kGUIEventClick, id);
}

void CGUIButton::OnRightClick(int32_t px, int32_t py) {
  if (IsShownAt(px, py)) PostEvent(this, kGUIEventRightClick, id);
}
