// This game's start hook, which the engine's start calls: it logs the game's name and clears
// what a killed run left first; null when memory runs out.
#include <new>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/LeftoverFiles.h"

CGameplay* CreateGame(qorScene* scene) {
  LogMessage(scene->GetConsole(), "Quenmar 1.1");
  RemoveLeftoverFiles();
  return new (std::nothrow) CTarvaneGame(scene);
}
