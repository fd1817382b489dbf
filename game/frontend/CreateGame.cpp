// This game's start hook, which the engine's start calls: it logs the game's name first; null
// when memory runs out.
#include <new>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/CTarvaneGame.h"

CGameplay* CreateGame(qorScene* scene) {
  LogMessage(scene->GetConsole(), "Quenmar 1.1");
  return new (std::nothrow) CTarvaneGame(scene);
}
