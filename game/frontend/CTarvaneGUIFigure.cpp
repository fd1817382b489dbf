/*
 * Decides when a piece icon reacts to the mouse and reports where a drag ends. Presses and
 * hovering both go through HitTest, which asks the board's selector on each call, so the answer
 * follows the state of the game.
 */
#include "frontend/CTarvaneGUIFigure.h"

#include "core/qorScene.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "frontend/board/CChessSelector.h"

const char kFigureDropTag[] = "CTarvaneGUIFigure";

CTarvaneGUIFigure::CTarvaneGUIFigure(int32_t left, int32_t top, int32_t w, int32_t h, const char* caption,
                                     CTexture* texture)
    : CGUIButton(left, top, w, h, caption, texture) {}

CGUIObject* CTarvaneGUIFigure::HitTest(int32_t px, int32_t py) {
  qorScene* scene = qorScene::GetInstance();
  CChessBoard* live = board.Get();
  if (!scene || !live || !live->GetSelector() || !IsShownAt(px, py)) return nullptr;
  return live->GetSelector()->PlayerMayMove(scene, figure.Get()) ? this : nullptr;
}

// The event goes to the parent with this icon as its source, or to the icon itself when it has no
// parent.
void CTarvaneGUIFigure::OnDragEnd() {
  CGUIObject* target = parent ? parent : this;
  target->PostEvent(this, kGUIEventFigureDropped, reinterpret_cast<intptr_t>(kFigureDropTag));
}
