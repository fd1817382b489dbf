#pragma once
// The draggable thumb of a window's scroll bar. The window places and sizes it; the GUI manager
// drags it like any captured control, and the window's layout reads its position.
#include "gui/CGUIObject.h"

class CGUIScrollThumb : public CGUIObject {
 public:
  CGUIObject* HitLeftPress(int32_t px, int32_t py) override { return HitTestRect(this, px, py); }
  CGUIObject* HitHover(int32_t px, int32_t py) override { return HitTestRect(this, px, py); }
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
};
