#include "frontend/CChessBoardWindow.h"

#include "core/qorScene.h"

CChessBoardWindow::CChessBoardWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) - 168, 8, 192, 192, "ChessBoard") {}

void CChessBoardWindow::UpdateFigurePositions(qorScene*) { ++refreshCount; }

void CChessBoardWindow::SetLastMoveHighlight(int file, int rank, float seconds) {
  highlightFile = file;
  highlightRank = rank;
  highlightSeconds = seconds;
}

void CChessBoardWindow::ForgetBoard(const CChessBoard* gone) {
  if (board == gone) board = nullptr;
}
