#pragma once
// "GameMenu": the menu of a running game, opened with the menu key over the paused scene. So far
// it goes back to the game or to the main menu; the game start and the camera read its choices,
// which count as ticked while it offers none.
#include "frontend/BoardLinked.h"
#include "frontend/CGUIFrameWindow.h"

class CChessBoard;

class CGameMenuWindow : public CGUIFrameWindow, public BoardLinked {
 public:
  explicit CGameMenuWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // The menu key closes it and lets the game go on.
  void Update(qorScene* scene) override;
  void ForgetBoard(const CChessBoard* gone) override;

  float GetDifficulty();
  void SetDifficulty(float value);
  bool IsBoardShown() { return IsTicked("SHOWBOARD"); }
  bool IsCapturedShown() { return IsTicked("SHOWCAPTURED"); }
  bool IsGameStatusShown() { return IsTicked("SHOWGAMESTATUS"); }

  CChessBoard* board = nullptr;  // set by the board every frame while it lives

 private:
  // A check box that does not exist counts as ticked.
  bool IsTicked(const char* box);
  void Continue(qorScene* scene);
  // A check box with its label beside it, on a row of its own.
  void AddCheckboxRow(qorScene* scene, const char* box, const char* label, bool checked);
};
