#pragma once
// The 2D board window "ChessBoard": so far only what the 3D board reaches of it, its board link,
// the figure refresh and the highlight of the last move's target.
#include "frontend/BoardLinked.h"
#include "frontend/CGUIFrameWindow.h"

class CCapturedWindow;
class CChessBoard;

class CChessBoardWindow : public CGUIFrameWindow, public BoardLinked {
 public:
  explicit CChessBoardWindow(qorScene* scene);
  // The icons follow the figures of the linked board.
  void UpdateFigurePositions(qorScene* scene);
  void SetLastMoveHighlight(int file, int rank, float seconds);
  void ForgetBoard(const CChessBoard* gone) override;

  CChessBoard* board = nullptr;
  CCapturedWindow* capturedWindow = nullptr;
  int highlightFile = -1;
  int highlightRank = -1;
  float highlightSeconds = 0.0f;
  int refreshCount = 0;
};
