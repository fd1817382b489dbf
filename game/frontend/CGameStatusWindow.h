#pragma once
// The window "Game Status": so far its board link and the move list it shows.
#include <string>
#include <vector>

#include "gui/CGUIWindow.h"

class CChessBoard;

class CGameStatusWindow : public CGUIWindow {
 public:
  CGameStatusWindow();
  // The game record's moves again.
  void UpdateMovesList(qorScene* scene);

  CChessBoard* board = nullptr;
  std::vector<std::string> moves;
};
