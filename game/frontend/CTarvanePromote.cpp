#include "frontend/CTarvanePromote.h"

CTarvanePromote::CTarvanePromote() : CGUIWindow(0, 0, 256, 96, "PromoteWindow") {}

void CTarvanePromote::SetPendingMove(CChessBoard* pendingBoard, CChessFigure* pendingFigure, const std::string& text,
                                     const chess::MoveEntry& pendingMove) {
  board = pendingBoard;
  figure = pendingFigure;
  moveText = text;
  move = pendingMove;
}
