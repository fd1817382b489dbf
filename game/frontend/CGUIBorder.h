#pragma once
// A panel drawn as a one-pixel "GUIBorder" frame, with a slim scroll bar of its own over the right
// edge when its scroll bar is on.
#include "frontend/OwnedControls.h"
#include "gui/CGUIWindow.h"

class CTexture;

class CGUIBorder : public CGUIWindow {
 public:
  CGUIBorder(qorScene* scene, int32_t x, int32_t y, int32_t width, int32_t height, const char* caption);
  ~CGUIBorder() override = default;

  void DrawFrame(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;

  CTexture* borderTexture = nullptr;

 private:
  void DrawScrollBar(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip);
};
