#pragma once
// "GameMenu": the menu of a running game, opened with the menu key over the paused scene. It holds
// what may change during a game (difficulty, fast movement, the automatic camera, which game
// windows show, gamma, the volumes) and the game's actions: save, load, back to the main menu, a
// hint, continue. The game start and the camera read its choices.
#include "frontend/BoardLinked.h"
#include "frontend/CGUIFrameWindow.h"
#include "frontend/board/LiveObject.h"

class CChessBoard;
class CGUISlider;

class CGameMenuWindow : public CGUIFrameWindow, public BoardLinked {
 public:
  explicit CGameMenuWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // The menu key closes it; while shown it applies the gamma, the difficulty and the volumes.
  void Update(qorScene* scene) override;
  // Shows only what the game allows now, and fits the window to it.
  void Show(qorScene* scene) override;
  void SaveSettings(qorScene* scene) override;
  void ForgetBoard(const CChessBoard* gone) override;

  // 0.5 without the slider.
  float GetDifficulty();
  void SetDifficulty(float value);
  void SetGamma(qorScene* scene, float value);
  bool IsBoardShown() { return IsTicked("SHOWBOARD"); }
  bool IsCapturedShown() { return IsTicked("SHOWCAPTURED"); }
  bool IsGameStatusShown() { return IsTicked("SHOWGAMESTATUS"); }

  LiveObject<CChessBoard> board;  // set by the board every frame while it lives
  float appliedGamma = -1.0f;

 private:
  // A check box that does not exist counts as ticked.
  bool IsTicked(const char* box);
  // A check box with its label (`text`, translated) beside it, on a row of its own.
  void AddCheckboxRow(qorScene* scene, const char* box, const char* text, bool checked);
  // A label (`text`, translated) and a slider beside it.
  void AddSliderRow(qorScene* scene, const char* rowName, const char* text, const char* slider, float value);
  // The options window's gamma slider follows this one.
  void PassGammaToOptions(qorScene* scene, float value);
  void UpdateVisibility(CChessBoard* live);
  void Resume(qorScene* scene);
  void AskForHint(qorScene* scene, CChessBoard* live);
  void OpenSave(qorScene* scene);
  void OpenLoad(qorScene* scene);
  void ToggleWindow(qorScene* scene, const char* box, const char* window);
};
