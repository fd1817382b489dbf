#include "frontend/CGameStatusWindow.h"

#include "chess/CChessRecord.h"

CGameStatusWindow::CGameStatusWindow() : CGUIWindow(0, 0, 200, 300, "Game Status") {}

void CGameStatusWindow::UpdateMovesList(qorScene*) { moves = CChessRecord::GetMoves(); }
