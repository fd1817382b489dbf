#pragma once
// A clickable rectangle showing a texture, with its caption at the bottom left; builders may let
// the GUI manager drag it.
#include "gui/CGUIObject.h"
#include "platform/d3d8/d3d8.h"

class CGUIButton : public CGUIObject {
 public:
  CGUIButton(int32_t x, int32_t y, int32_t width, int32_t height, const char* caption, CTexture* texture);

  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  // The button itself only when draggable.
  CGUIObject* HitLeftPress(int32_t px, int32_t py) override;
  // Posts a hover event while enabled.
  CGUIObject* HitHover(int32_t px, int32_t py) override;
  void OnClick(int32_t px, int32_t py) override;
  void OnRightClick(int32_t px, int32_t py) override;

  CTexture* texture;  // null for none
  bool draggable = false;
  float texOffsetU = 0.0f, texOffsetV = 0.0f;  // pixels added to the position for the mapping
  float texScaleU = 1.0f, texScaleV = 1.0f;    // the texture spans width x scale u pixels
  D3DCOLOR colour = 0xFFFFFFFF;                // 0 draws the caption alone

 private:
  void DrawSelection(IDirect3DDevice8* device, const GUIRect* clip) const;
};
