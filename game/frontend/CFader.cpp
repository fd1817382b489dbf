/*
 * Moves the cover's opacity by elapsed time and draws it as one untextured rectangle over the
 * viewport.
 */
#include "frontend/CFader.h"

#include <algorithm>

#include "core/qorScene.h"
#include "gui/GUIDraw.h"

namespace {
constexpr float kRate = 0.5f;  // a whole fade takes 2 seconds
}

void CFader::Update(qorScene* scene) {
  const float step = kRate * scene->GetDT();
  // Clamped at both ends, so a long frame cannot overshoot.
  alpha = fadingIn ? std::max(alpha - step, 0.0f) : std::min(alpha + step, 1.0f);
  CGUIObject::Update(scene);
}

int32_t CFader::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  if (!visible || !(alpha > 0.0f)) return 0;
  const D3DVIEWPORT8& viewport = scene->GetViewport();
  device->SetTexture(0, nullptr);
  // Opacity becomes the top byte over black: 0.5 gives 127, hence 0x7F000000.
  const auto opacity = static_cast<D3DCOLOR>(std::min(alpha, 1.0f) * 255.0f);
  DrawRect(device, 0, 0, static_cast<int32_t>(viewport.Width), static_cast<int32_t>(viewport.Height), opacity << 24,
           clip, nullptr, 0.0f);
  return 1;
}
