#include "frontend/CChessBoardWindow.h"

CChessBoardWindow::CChessBoardWindow() : CGUIWindow(0, 0, 256, 256, "ChessBoard") {}

void CChessBoardWindow::UpdateFigurePositions(qorScene*) { ++refreshCount; }

void CChessBoardWindow::SetLastMoveHighlight(int file, int rank, float seconds) {
  highlightFile = file;
  highlightRank = rank;
  highlightSeconds = seconds;
}
