#include "frontend/CGameStatusWindow.h"

#include "chess/CChessRecord.h"
#include "core/qorScene.h"

CGameStatusWindow::CGameStatusWindow(qorScene* scene)
    : CGUIFrameWindow(scene, 8, static_cast<int32_t>(scene->GetViewport().Height) - 264, 200, 256, "Game Status") {}

void CGameStatusWindow::UpdateMovesList(qorScene*) { moves = CChessRecord::GetMoves(); }

void CGameStatusWindow::ForgetBoard(const CChessBoard* gone) {
  if (board == gone) board = nullptr;
}
