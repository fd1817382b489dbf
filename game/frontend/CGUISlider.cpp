/*
 * Stores the slider's value as the thumb's pixel offset within the travel, which is the width less
 * the thumb. Since whole pixels lose precision, SetValue also remembers the exact value and the
 * offset it gave, and GetValue returns it until the thumb stands elsewhere.
 */
#include "frontend/CGUISlider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frontend/GUITextures.h"

CGUISlider::CGUISlider(qorScene* scene, int32_t left, int32_t top, int32_t w, int32_t h, const char* caption)
    : CGUIWindow(left, top, w, h, caption),
      track(0, 0, w, h, "", GameGUITexture(scene, "GUISlider")),
      thumb(0, 0, kThumbWidth, h, "", GameGUITexture(scene, "GUISliderCursor")) {
  SetBackColor(0);
  SetTitleBar(false);
  SetUseBackColor(true);
  SetOpaque(false);
  SetFlatBorder(false);
  SetAutoLayout(false);
  SetSpacingX(0);
  SetSpacingY(0);
  for (CGUIButton* part : {&track, &thumb}) {
    part->SetShown();
    AddChild(part);
  }
}

// Track and thumb are members, gone before the base class is destroyed, so their pointers are
// dropped here.
CGUISlider::~CGUISlider() { children.clear(); }

void CGUISlider::Update(qorScene* scene) {
  // The inner max keeps the bounds in order when the slider is narrower than its thumb.
  thumb.SetPos(std::clamp(thumb.x, x, std::max(x, x + width - kThumbWidth)), y);
  CGUIWindow::Update(scene);
}

CGUIObject* CGUISlider::HitLeftPress(int32_t px, int32_t py) {
  if (!IsShownAt(px, py)) return CGUIWindow::HitLeftPress(px, py);
  // The thumb jumps to centre on the press and is returned as the object hit; the next update
  // clamps it.
  thumb.SetPos(px - kThumbWidth / 2, thumb.y);
  return &thumb;
}

float CGUISlider::GetValue() const {
  if (width <= kThumbWidth) return 0.0f;
  // With a travel of 100 pixels, 0.555 puts the thumb at 55; this returns 0.555 rather than 0.55.
  if (m_setValue && thumb.x - x == m_setPlace) return *m_setValue;
  return static_cast<float>(thumb.x - x) / static_cast<float>(width - kThumbWidth);
}

void CGUISlider::SetValue(float value) {
  if (width <= kThumbWidth) return;
  const float place = static_cast<float>(width - kThumbWidth) * value;
  // Whatever the value, the thumb stays a number the next update can clamp.
  const float bounded = std::isfinite(place) ? std::clamp(place, -1e6f, 1e6f) : 0.0f;
  // A value of 1.5 lands past the end; the next update pulls the thumb back, and GetValue then
  // gives 1.
  thumb.SetPos(x + static_cast<int32_t>(bounded), thumb.y);
  m_setPlace = thumb.x - x;
  m_setValue = std::isfinite(value) ? std::optional<float>(value) : std::nullopt;
}
