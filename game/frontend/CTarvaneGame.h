#pragma once
// The game application object: the engine start creates it and the scene owns it until a restart
// or shutdown. Until the game's windows, camera and music join, it only pauses the scene for the
// menu, sets the game's projection and supplies the game cursor.
#include "core/CGameplay.h"

class CTarvaneGame : public CGameplay {
 public:
  explicit CTarvaneGame(qorScene* scene);
  ~CTarvaneGame() override;

  bool InitialUpdate(qorScene*, CLevel*) override { return true; }
  bool Update(qorScene*) override { return true; }
  // The cursor loaded at construction, else the system arrow.
  HCURSOR GetCursor() override;
  bool OnLevelStart(qorScene* scene) override { return CGameplay::OnLevelStart(scene); }

 private:
  HCURSOR m_cursor = nullptr;
};

// Logs the game's name first; null when memory runs out.
CTarvaneGame* CreateGame(qorScene* scene);
