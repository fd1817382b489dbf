#pragma once
// A large-lettered menu entry with a shadowed caption in a frame, or a picture in place of the
// caption; a checkable item toggles with each click and looks pressed while checked.
#include "gui/CGUIObject.h"
#include "gui/GUIShape.h"
#include "platform/d3d8/d3d8.h"

class CGUIMenuItem : public CGUIObject {
 public:
  CGUIMenuItem(int32_t x, int32_t y, int32_t width, int32_t height, const char* caption);
  ~CGUIMenuItem() override = default;

  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  CGUIObject* HitHover(int32_t px, int32_t py) override;
  void OnClick(int32_t px, int32_t py) override;
  virtual void DrawFrame(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip);

  void SetCharSize(int32_t glyphW, int32_t glyphH) {
    glyphWidth = glyphW;
    glyphHeight = glyphH;
  }
  void SetCharAdvance(int32_t pixels) { advance = pixels; }

  bool checked = false;  // a non-checkable item is never shown checked
  D3DCOLOR shadowColour = 0x64000000;
  D3DCOLOR textColour = 0xC8FFFFFF;
  CTexture* picture = nullptr;  // replaces the caption
  GUIShape frameShape;          // the rounded outline, for the size at construction
  int32_t glyphWidth = 20, glyphHeight = 24;
  int32_t advance = 20;
  bool checkable = false;
  bool pictureOnlyWhenChecked = false;

 private:
  void DrawPicture(IDirect3DDevice8* device, const GUIRect* clip) const;
  void DrawCaption(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) const;
};
