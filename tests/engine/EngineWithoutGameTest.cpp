// This program links the engine's libraries without the game: it provides the engine's start
// hook itself, with the engine's plain game object.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <typeinfo>

#include "../core/TempDirectory.h"
#include "core/CGameplay.h"
#include "core/qorScene.h"
#include "render/MaterialParams.h"
#include "script/CScriptSystem.h"
#include "script/EngineFunctions.h"

namespace {
int gamesMade = 0;
}

CGameplay* CreateGame(qorScene*) {
  ++gamesMade;
  return new CGameplay;
}

namespace {

using EngineWithoutGame = InTempDirectory;

bool isEngineFunction(lua_State* state, const char* name) {
  lua_getglobal(state, name);
  bool found = lua_iscfunction(state, -1);
  lua_pop(state, 1);
  return found;
}

TEST_F(EngineWithoutGame, TheSceneStartsWithTheProgramsGameAndEveryFamilyOfFunctions) {
  WriteFile("scripts/Materials.lua", "materials = 1");
  WriteFile("scripts/arena.lua", "entered = 1");
  qorScene scene;
  scene.Start();
  EXPECT_EQ(gamesMade, 1);
  ASSERT_NE(scene.GetGame(), nullptr);
  EXPECT_EQ(typeid(*scene.GetGame()), typeid(CGameplay));
  EXPECT_NE(scene.FindMaterial("default"), nullptr);
  CScriptSystem* host = scene.GetScriptSystem();
  EXPECT_EQ(host->GetGlobalNumber("materials"), 1.0f);

  // Nothing in this program names a family: each is linked because its library is.
  EXPECT_EQ(CountEngineFunctions(), 179u);
  for (const char* name : {"InsertObject", "GetBox", "SetTemplate", "LookAt", "print", "Material", "Window",
                           "Weather", "ClassForName", "AddGrid"})
    EXPECT_TRUE(isEngineFunction(host->GetState(), name)) << name;
  // Those the chess game registers come with it alone.
  EXPECT_FALSE(isEngineFunction(host->GetState(), "CreateChessBoard"));

  // The plain game object runs a level's start script.
  ASSERT_TRUE(scene.LoadEmptyLevel("arena"));
  ASSERT_TRUE(scene.SwitchLevel("arena"));
  EXPECT_EQ(host->GetGlobalNumber("entered"), 1.0f);
}

}  // namespace
