#pragma once
// The GUI's container: child controls in screen coordinates, an optional title bar that drags it,
// an optional scroll bar with a thumb, an automatic layout of the children and a background of a
// colour, a scrolling texture or both, square and bevelled or rounded.
//
// A window refers to its children and never deletes them: whoever created a control deletes it.
#include <vector>

#include "gui/CGUIObject.h"
#include "gui/CGUIScrollThumb.h"
#include "gui/GUIShape.h"

class CGUIWindow : public CGUIObject {
 public:
  // Layout modes; any other value puts one child per row at the running position.
  static constexpr uint8_t kLayoutFlow = 255;
  static constexpr uint8_t kLayoutLeft = 1;
  static constexpr uint8_t kLayoutRight = 2;
  static constexpr uint8_t kLayoutCentre = 4;
  // The band at the top that takes presses and drags the window.
  static constexpr int32_t kTitleBand = 18;
  static constexpr int32_t kScrollBarSize = 14;

  CGUIWindow(int32_t x, int32_t y, int32_t width, int32_t height, const char* caption);

  // Children first, then the window's own name.
  CGUIObject* FindByName(const char* searched) override;
  // Offers the event to each child until one takes it.
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // The visible children's updates, then the window's own events.
  void Update(qorScene* scene) override;
  ~CGUIWindow() override = default;
  void SetHidden() override;
  void Hide(qorScene* scene) override;
  void SetShown() override;
  void Show(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  // The thumb and the children move along.
  void MoveBy(int32_t dx, int32_t dy) override;
  void SetSize(int32_t newWidth, int32_t newHeight) override;
  CGUIObject* HitLeftPress(int32_t px, int32_t py) override;
  CGUIObject* HitHover(int32_t px, int32_t py) override;
  void SaveSettings(qorScene* scene) override;
  // Inside, the children hear it last to first; when none takes it, the window posts a click
  // about itself and takes it.
  bool OnLeftRelease(int32_t px, int32_t py) override;
  CGUIObject* HitRightPress(int32_t px, int32_t py) override;
  bool OnRightRelease(int32_t px, int32_t py) override;
  virtual void DrawFrame(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip);

  // Builders give a child's position relative to the window; from here on it lives in screen
  // coordinates. The window itself and its ancestors are refused.
  void AddChild(CGUIObject* control);
  void ClearChildren() { children.clear(); }
  void LayoutChildren();

  void SetTitleBar(bool on) { titleBar = on; }
  void SetScrollBar(bool on);
  // Moves a vertically scrolled view by `pixels` of its content, towards the end for a positive
  // number, as a drag of the thumb would; the next layout shows it.
  void ScrollBy(int32_t pixels);
  void SetScrollVertical(bool on) { scrollVertical = on; }
  void SetOpaque(bool on) { border = on; }
  void SetUseBackColor(bool on) { useBackColor = on; }
  void SetFlatBorder(bool on) { flatBorder = on; }
  // Also returns the layout to flow.
  void SetAutoLayout(bool on);
  // The second byte, which some builders pass, means nothing.
  void SetLayoutMode(uint8_t mode, uint8_t = 0) { layoutMode = mode; }
  void SetSpacingX(int32_t pixels) { spacingX = pixels; }
  void SetSpacingY(int32_t pixels) { spacingY = pixels; }
  void SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetBackColor(uint32_t argb) { backColor = argb; }

  bool titleBar = true;
  bool scrollBar = false;
  bool scrollVertical = false;
  bool border = true;
  bool useBackColor = true;
  bool flatBorder = false;
  bool autoLayout = false;
  uint8_t layoutMode = kLayoutFlow;
  int32_t spacingX = 0;
  int32_t spacingY = 0;
  int32_t titleHeight = 35;  // the rounded title band; also sizes the caption's glyphs
  int32_t marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;
  CTexture* backgroundTexture = nullptr;  // spans the window once
  float texOffsetU = 0.0f, texOffsetV = 0.0f;
  float texSpeedU = 0.0f, texSpeedV = 0.0f;  // added to the offset at every drawn frame
  uint32_t backColor = 0x80000000;
  int32_t contentHeight = 0;  // of the last layout
  GUIShape frameShape;
  CGUIScrollThumb scrollThumb;
  std::vector<CGUIObject*> children;

 private:
  using HitTest = CGUIObject* (CGUIObject::*)(int32_t, int32_t);
  using Release = bool (CGUIObject::*)(int32_t, int32_t);
  CGUIObject* HitTestBands(HitTest test, int32_t titleBand, int32_t px, int32_t py);
  bool ReleaseTo(Release release, int32_t code, int32_t px, int32_t py);
  void BuildFrameShape(int32_t newWidth, int32_t newHeight);
  bool IsSelfOrAncestor(const CGUIObject* control) const;

  void DrawBackground(IDirect3DDevice8* device, const GUIRect* clip);
  void DrawTitleBar(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip);
  void DrawScrollBar(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip);
  void DrawVerticalScrollBar(IDirect3DDevice8* device, const GUIRect& bar, const GUIRect* clip);
  void DrawHorizontalScrollBar(IDirect3DDevice8* device, const GUIRect& bar, const GUIRect* clip);
  // The scroll offset of the children, from the thumb's place on its track.
  int32_t ScrollOffset(int32_t usableHeight) const;
  // Where the thumb runs (top and bottom), and how far the content reaches past the window.
  struct ScrollTrack {
    int32_t top, bottom, overflow;
  };
  ScrollTrack GetScrollTrack() const;
};
