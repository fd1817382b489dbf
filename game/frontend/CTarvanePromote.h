#pragma once
// The promotion window "PromoteWindow": so far it holds the move that waits for the player's
// choice of piece.
#include <string>

#include "chess/ChessTypes.h"
#include "gui/CGUIWindow.h"

class CChessBoard;
class CChessFigure;

class CTarvanePromote : public CGUIWindow {
 public:
  CTarvanePromote();
  void SetPendingMove(CChessBoard* board, CChessFigure* figure, const std::string& text, const chess::MoveEntry& move);

  CChessBoard* board = nullptr;
  CChessFigure* figure = nullptr;
  std::string moveText;
  chess::MoveEntry move;
};
