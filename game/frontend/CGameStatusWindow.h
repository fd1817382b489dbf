#pragma once
// The window "Game Status": so far its board link, both clocks and the move list it shows.
#include <string>
#include <vector>

#include "frontend/BoardLinked.h"
#include "frontend/CGUIFrameWindow.h"

class CChessBoard;

class CGameStatusWindow : public CGUIFrameWindow, public BoardLinked {
 public:
  explicit CGameStatusWindow(qorScene* scene);
  // The game record's moves again.
  void UpdateMovesList(qorScene* scene);
  void ForgetBoard(const CChessBoard* gone) override;

  CChessBoard* board = nullptr;
  float whiteTime = 0.0f, blackTime = 0.0f;  // seconds
  std::vector<std::string> moves;
};
