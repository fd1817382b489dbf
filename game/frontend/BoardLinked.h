#pragma once
// A window that keeps a link to the 3D board: the board is deleted with its level, and before it
// goes every window that points at it lets go.
class CChessBoard;

class BoardLinked {
 public:
  virtual void ForgetBoard(const CChessBoard* board) = 0;

 protected:
  ~BoardLinked() = default;
};
