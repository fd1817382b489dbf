#pragma once
// "NewGame": the arena, the difficulty and the mode of a new game; and the start of every new
// game, chosen here or agreed over the network, in two stages across frames: loading (black
// screen, banner, an empty level made and switched to once ready) and configuring (the board the
// level's script made gets the difficulty, the mode and the side to move).
#include <optional>
#include <string>

#include "frontend/CGUIFrameWindow.h"
#include "frontend/board/ChessGameMode.h"

class CChessBoard;

class CNewGameWindow : public CGUIFrameWindow {
 public:
  // How long a start may wait for its level, and then for the level's board, before giving up.
  static constexpr float kLevelWait = 10.0f;
  static constexpr float kBoardWait = 5.0f;

  explicit CNewGameWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // The two stages, then the window's own update; it runs shown or hidden.
  void Update(qorScene* scene) override;

  // No mode takes the mode list's choice when the board is configured. False, with nothing
  // started, for an arena outside the table. A new game is the engine's, with White to move,
  // whatever the last argument says (every caller gives 0).
  bool StartLevel(qorScene* scene, int arena, std::optional<ChessGameMode> mode, int black);
  bool IsStarting() const { return !pendingLevel.empty() || boardPending; }
  // A start under way stops: a level still loading goes, one already entered stays for the
  // return to the menu.
  void CancelStart(qorScene* scene);

  std::string pendingLevel;
  bool boardPending = false;
  std::optional<ChessGameMode> startMode;
  float startDelay = 0.0f;

 private:
  void UpdateLoading(qorScene* scene);
  void FinishLoading(qorScene* scene);
  void UpdateConfiguring(qorScene* scene);
  void ConfigureBoard(qorScene* scene, CChessBoard* board);
  void StopStarting();
  void GiveUp(qorScene* scene, const char* reason);

  float m_waited = 0.0f;  // in the stage under way
  std::string m_startedLevel;
};

// The first board among the current level's objects.
CChessBoard* FindLevelBoard(qorScene* scene);
// The board's windows shown as the in-game menu's check boxes say, its difficulty slider set.
void ShowGameWindows(qorScene* scene, float difficulty);
// The 2D board and the status window follow the board from now on.
void LinkGameWindows(qorScene* scene, CChessBoard* board);
// A game about to start shows nothing of the one before: no moves, clocks at 0.
void ClearGameStatus(qorScene* scene);
// The started game shown: logo and banner gone, the scene running, the camera behind the player's
// side, the game windows as the in-game menu says, the screen fading in.
void EnterStartedGame(qorScene* scene, bool darkSide, float difficulty);
// Back to the main menu with a message, for a start whose level or board never came.
void AbandonStart(qorScene* scene, const std::string& level, const char* reason);
// The level of a start that stops goes unless it was entered, and so does the banner.
void DropStartedLevel(qorScene* scene, const std::string& level);
