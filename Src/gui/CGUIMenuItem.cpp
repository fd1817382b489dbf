/*
 * Draws a framed entry holding either a caption or a picture, and turns clicks into events. Render
 * first clears a checked flag on an item that is not checkable, then draws the frame and puts the
 * caption or picture over it, so the parts agree on the state. A click inside flips the flag of a
 * checkable item and posts an event, which waits in the root control's queue until it is
 * dispatched.
 */
#include "gui/CGUIMenuItem.h"

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "gui/GUIDraw.h"
#include "render/CTexture.h"

namespace {
constexpr float kFrameRadius = 16.0f;
constexpr int32_t kFrameSegments = 32;
constexpr D3DCOLOR kRoundedChecked = 0xFF32FF74;
constexpr D3DCOLOR kRoundedHot = 0xFFFF0000;
constexpr D3DCOLOR kRoundedPlain = 0xFFFFB000;
constexpr D3DCOLOR kSunkenFill = 0xA0646464;
constexpr D3DCOLOR kEdgeLight = 0x80C8C8C8;
constexpr D3DCOLOR kEdgeDark = 0x80000000;
constexpr int32_t kShadowOffset = 2;
}  // namespace

CGUIMenuItem::CGUIMenuItem(int32_t left, int32_t top, int32_t w, int32_t h, const char* caption) {
  x = left;
  y = top;
  width = w;
  height = h;
  name = caption ? caption : "";
  frameShape.BuildRoundedRect(w, h, kFrameRadius, kFrameSegments);
  frameShape.BuildVertices();
}

int32_t CGUIMenuItem::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  if (!visible) return 0;
  if (!checkable) checked = false;
  DrawFrame(device, scene, clip);
  // A picture suppresses the caption even when it is not drawn itself: with pictureOnlyWhenChecked
  // set, an unchecked checkable item shows a bare frame.
  if (!picture) {
    DrawCaption(device, scene, clip);
  } else if (!pictureOnlyWhenChecked || !checkable || checked) {
    DrawPicture(device, clip);
  }
  return 1;
}

// Pressed in by a pixel while checked.
void CGUIMenuItem::DrawPicture(IDirect3DDevice8* device, const GUIRect* clip) const {
  const int32_t p = checked ? 1 : 0;
  // If the picture cannot be bound, the stage is emptied so that a texture left by an earlier draw
  // does not appear here.
  if (!picture->Bind(device, 0)) device->SetTexture(0, nullptr);
  // The mapping takes the same pressed offset as the rectangle, otherwise the image would stay put
  // while its rectangle moved.
  const GUITexTransform mapping = GUITexTransform::MapRect(static_cast<float>(x + p), static_cast<float>(y + p),
                                                           static_cast<float>(width), static_cast<float>(height));
  DrawRect(device, x + p, y + p, width, height, 0xFFFFFFFF, clip, &mapping, 0.0f);
  device->SetTexture(0, nullptr);
}

void CGUIMenuItem::DrawCaption(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) const {
  CConsole* console = scene ? scene->GetConsole() : nullptr;
  if (!console) return;
  // Half the text's width is taken from the middle, then a third of an advance more. With x 100,
  // width 200, advance 20 and five letters: 100 + 100 - 50 - 6 = 144.
  int32_t bx = x + width / 2 - advance * static_cast<int32_t>(name.size()) / 2 - advance / 3;
  int32_t by = y + height / 2 - glyphHeight / 2;
  if (checked) {
    --bx;
    ++by;
  }
  IDirect3DTexture8* sheet = FontSheet(*console);
  const CConsole::GlyphRect* glyphs = console->GetGlyphTable();
  // The shadow goes first so that the caption covers it where they overlap.
  DrawGUIText(device, sheet, glyphs, bx + kShadowOffset, by + kShadowOffset, glyphWidth, glyphHeight, advance,
              name.c_str(), shadowColour, clip);
  DrawGUIText(device, sheet, glyphs, bx, by, glyphWidth, glyphHeight, advance, name.c_str(), textColour, clip);
}

void CGUIMenuItem::DrawFrame(IDirect3DDevice8* device, qorScene*, const GUIRect* clip) {
  device->SetTexture(0, nullptr);
  if (rounded) {
    // For a checkable item the checked colour wins over the hover colour.
    const D3DCOLOR colour = checkable && checked ? kRoundedChecked : hovered || checked ? kRoundedHot : kRoundedPlain;
    DrawShape(frameShape, device, x, y, colour, clip, nullptr, 1.0f, 1.0f);
  } else if (checked) {
    // Sunken: dark at the top and right, light at the bottom and left.
    DrawBevelRect(device, x, y, width, height, kSunkenFill, kEdgeDark, kEdgeLight, clip, nullptr);
  } else {
    DrawBevelRect(device, x, y, width, height, hovered ? 0xC8808080 : 0x80808080, kEdgeLight, kEdgeDark, clip,
                  nullptr);
  }
}

CGUIObject* CGUIMenuItem::HitHover(int32_t px, int32_t py) { return IsShownAt(px, py) ? this : nullptr; }

void CGUIMenuItem::OnClick(int32_t px, int32_t py) {
  // The base release handler calls this for any release passed to it, even one beside the item, so
  // the point is tested here.
  if (!IsShownAt(px, py)) return;
  // Flipped before the event is posted, so a handler reads the new state.
  if (checkable) checked = !checked;
  PostEvent(this, kGUIEventClick, id);
}
