#pragma once
// The game application object: the engine start creates it and the scene owns it until a restart
// or shutdown. So far it pauses the scene for the menu, sets the game's projection, supplies the
// game cursor, keeps the link to the current board and the network peer, and runs the fade-out
// that follows the end of a game back to the menu.
#include "core/CGameplay.h"
#include "frontend/CNetworkPeer.h"

class CChessBoard;

class CTarvaneGame : public CGameplay {
 public:
  explicit CTarvaneGame(qorScene* scene);
  ~CTarvaneGame() override;

  bool InitialUpdate(qorScene*, CLevel*) override { return true; }
  // The fade-out countdown: the screen fades in its last 2 seconds, then the menu returns.
  bool Update(qorScene* scene) override;
  // The cursor loaded at construction, else the system arrow.
  HCURSOR GetCursor() override;
  bool OnLevelStart(qorScene* scene) override { return CGameplay::OnLevelStart(scene); }

  // Ends the game: the level goes, the tornado is called off, the fade-out is cleared.
  void ReturnToMainMenu(qorScene* scene);
  void FadeIn() { m_fadingOut = false; }
  void FadeOut() { m_fadingOut = true; }
  bool IsFadingOut() const { return m_fadingOut; }

  void SetBoard(CChessBoard* board) { m_board = board; }
  CChessBoard* GetBoard() const { return m_board; }
  void SetFadeOutCountdown(float seconds) { m_fadeOutCountdown = seconds; }
  float GetFadeOutCountdown() const { return m_fadeOutCountdown; }
  CNetworkPeer& GetNetworkPeer() { return m_network; }

 private:
  CNetworkPeer m_network;
  CChessBoard* m_board = nullptr;
  float m_fadeOutCountdown = 0.0f;
  bool m_fadingOut = false;
  HCURSOR m_cursor = nullptr;
};

// Logs the game's name first; null when memory runs out.
CTarvaneGame* CreateGame(qorScene* scene);
// The scene's game object when it is this game's, else null.
CTarvaneGame* GetTarvaneGame(qorScene* scene);
