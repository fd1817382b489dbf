#include "frontend/CTarvaneGUIFigure.h"

#include "core/qorScene.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "frontend/board/CChessSelector.h"

const char kFigureDropTag[] = "CTarvaneGUIFigure";

CTarvaneGUIFigure::CTarvaneGUIFigure(int32_t left, int32_t top, int32_t w, int32_t h, const char* caption,
                                     CTexture* texture)
    : CGUIButton(left, top, w, h, caption, texture) {}

bool PlayerMayMoveSideToMove(int mode, bool whiteToMove, bool hosting, int figureSide) {
  switch (mode) {
    case kModePlayerWhite: return whiteToMove;
    case kModePlayerBlack: return !whiteToMove;
    case kModeTwoPlayers: return figureSide >= 0 && figureSide == (whiteToMove ? 0 : 1);
    case kModeNetwork: return whiteToMove == hosting;
    default: return false;
  }
}

CGUIObject* CTarvaneGUIFigure::HitTest(int32_t px, int32_t py) {
  qorScene* scene = qorScene::GetInstance();
  CChessBoard* live = board.Get();
  if (!scene || !live || !IsShownAt(px, py) || !live->IsIdle(scene)) return nullptr;
  const CChessFigure* shown = figure.Get();
  const int figureSide = shown ? shown->GetSide() : -1;
  return PlayerMayMoveSideToMove(live->GetGameMode(), live->IsWhiteTurn(), IsHostingNetworkGame(scene), figureSide)
             ? this
             : nullptr;
}

void CTarvaneGUIFigure::OnDragEnd() {
  CGUIObject* target = parent ? parent : this;
  target->PostEvent(this, kGUIEventFigureDropped, reinterpret_cast<intptr_t>(kFigureDropTag));
}
