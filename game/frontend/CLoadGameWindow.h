#pragma once
// "LoadGame": the saved games; the one chosen starts as a new game does, in two stages across
// frames: its arena's level is made and switched to, then the board gets the saved moves, mode,
// difficulty and clocks. A saved game is outside input: a file that fails any check is refused
// with a message, and the game that runs goes on.
#include <string>

#include "frontend/CSlotListWindow.h"

class CChessBoard;

class CLoadGameWindow : public CSlotListWindow {
 public:
  explicit CLoadGameWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // The window's own update first, then the two stages; it runs shown or hidden.
  void Update(qorScene* scene) override;

  void FillSlots(qorScene* scene);
  // False, with the reason logged and nothing started, for a file that cannot be loaded.
  bool LoadGame(qorScene* scene, const std::string& name);
  bool IsStarting() const { return !pendingLevel.empty() || boardPending; }

  CGUIObject* returnWindow = nullptr;
  float loadedDifficulty = 0.5f;
  int loadedMode = 0;
  float loadedDarkTime = 0.0f, loadedWhiteTime = 0.0f;
  float startDelay = 0.0f;
  bool boardPending = false;
  std::string pendingLevel;
  std::string loadPath;

 private:
  // The header's values, or the reason they cannot be used.
  const char* ReadHeader(const std::string& path, std::string& level);
  void StartLoadedLevel(qorScene* scene);
  void ConfigureBoard(qorScene* scene, CChessBoard* board);
  void Refuse(qorScene* scene, const char* reason);

  float m_waited = 0.0f;
  std::string m_startedLevel;
};
