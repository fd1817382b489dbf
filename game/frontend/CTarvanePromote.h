#pragma once
// "PromoteWindow": the player chooses the piece a pawn becomes. The move code pauses the scene
// and hands the move over; a click on a piece plays it with that piece and lets the game go on.
// There is no way out without a choice.
#include "chess/ChessTypes.h"
#include "frontend/BoardLinked.h"
#include "frontend/CGUIFrameWindow.h"
#include "frontend/board/LiveObject.h"

class CChessBoard;
class CChessFigure;

class CTarvanePromote : public CGUIFrameWindow, public BoardLinked {
 public:
  explicit CTarvanePromote(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  void SetPendingMove(CChessBoard* board, CChessFigure* figure, const chess::MoveEntry& move);
  void ForgetBoard(const CChessBoard* gone) override;
  // The move is given up with the window: a return to the menu leaves nothing to play.
  void Hide(qorScene* scene) override;

  LiveObject<CChessBoard> board;
  LiveObject<CChessFigure> figure;
  chess::MoveEntry move;

 private:
  void Promote(qorScene* scene, int kind);
};
