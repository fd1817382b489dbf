#pragma once
// Text in a rectangle: an optional header line with the label's name, the body wrapped into
// lines at word boundaries (a word ending in "|" ends its line, a word wider than a line is
// broken), a background and a hover highlight that makes the label clickable.
#include <string>

#include "gui/CGUIObject.h"
#include "platform/d3d8/d3d8.h"

class CGUILabel : public CGUIObject {
 public:
  // Alignment bits; neither centres the lines.
  static constexpr uint32_t kAlignLeft = 1;
  static constexpr uint32_t kAlignRight = 2;

  // The text is the name too, so the header shows it and FindByName finds it.
  CGUILabel(int32_t x, int32_t y, int32_t width, int32_t height, const char* text);
  ~CGUILabel() override = default;

  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  // Answers the label whether visible or not, posting a hover event.
  CGUIObject* HitHover(int32_t px, int32_t py) override;
  void OnClick(int32_t px, int32_t py) override;

  // Draws the header and the text; without a device only measures. The height used.
  int32_t LayoutText(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip);
  // The height the text takes, measured with room to spare: lines stop at the label's bottom, so
  // a label that last held a shorter text would count only the lines that one had.
  void FitHeightToText(qorScene* scene);

  void SetHeaderStyle(bool on) { header = on; }
  void SetDrawBackground(bool on) { background = on; }
  void SetHoverHighlight(bool on) { hoverHighlight = on; }
  // Only the two alignment bits count.
  void SetTextAlign(uint32_t flags) { alignment = flags; }
  void SetCharSize(int32_t glyphW, int32_t glyphH) {
    glyphWidth = glyphW;
    glyphHeight = glyphH;
  }
  void SetCharAdvance(int32_t pixels) { advance = pixels; }
  void SetTextColor(D3DCOLOR argb) { textColour = argb; }
  void SetBackColor(D3DCOLOR argb) { backColour = argb; }

  std::string text;
  bool wordWrap = true;
  bool header = true;
  bool background = true;
  bool hoverHighlight = false;
  uint32_t alignment = 0;
  int32_t glyphWidth = 8, glyphHeight = 12;
  int32_t advance = 8;
  D3DCOLOR backColour = 0xFF000000;
  D3DCOLOR textColour = 0xFFC8C8C8;

 private:
  class Pen;
  void LayoutWrapped(Pen& pen, int32_t top) const;
};
