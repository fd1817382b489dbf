#pragma once
// One chess piece icon of the 2D board: it can be picked up only when the player may move its
// figure now, as on the 3D board; dropped after a drag it tells its window with code 3.
#include "frontend/board/LiveObject.h"
#include "gui/CGUIButton.h"

class CChessBoard;
class CChessFigure;

// The id of a drop event: the address of this tag, compared by address.
extern const char kFigureDropTag[];
inline constexpr int32_t kGUIEventFigureDropped = 3;

class CTarvaneGUIFigure : public CGUIButton {
 public:
  CTarvaneGUIFigure(int32_t x, int32_t y, int32_t width, int32_t height, const char* caption, CTexture* texture);
  ~CTarvaneGUIFigure() override = default;

  CGUIObject* HitLeftPress(int32_t px, int32_t py) override { return HitTest(px, py); }
  CGUIObject* HitHover(int32_t px, int32_t py) override { return HitTest(px, py); }
  void OnClick(int32_t, int32_t) override {}
  void OnDragEnd() override;

  // The icon when it may be dragged from this point now, else null.
  CGUIObject* HitTest(int32_t px, int32_t py);

  LiveObject<CChessBoard> board;  // none leaves the icon inert
  LiveObject<CChessFigure> figure;  // the one the icon shows; its address is the icon's id
};
