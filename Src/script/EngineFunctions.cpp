#include "script/EngineFunctions.h"

#include <lua.hpp>

#include <vector>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "script/EngineCall.h"
#include "script/ScriptBudget.h"
#include "script/ScriptPolicy.h"

namespace {

using Slice = std::span<const EngineFunction>;

// Made on first use, so it exists whichever family's file starts first.
std::vector<Slice>& Slices() {
  static std::vector<Slice> slices;
  return slices;
}

// Every engine function is this closure over its table entry.
int callEngineFunction(lua_State* state) {
  const auto* function = static_cast<const EngineFunction*>(lua_touserdata(state, lua_upvalueindex(1)));
  int results = 0;
  {
    EngineCall call(state, *function);
    if (const char* refusal = RefusalOf(*function)) {
      qorScene* scene = qorScene::GetInstance();
      if (scene) LogMessage(scene->GetConsole(), "%s: %s", function->name, refusal);
      return 0;
    }
    if (function->body) function->body(call);
    call.RaiseRefusal();
    results = call.ResultCount();
  }
  // One call can do more work than a thousand instructions: the script's time is looked at
  // after each, with the call's own values gone.
  ScriptBudget::CheckTime(state);
  return results;
}

}  // namespace

EngineFunctionFamily::EngineFunctionFamily(std::span<const EngineFunction> functions) { Slices().push_back(functions); }

void RegisterEngineFunction(lua_State* state, const EngineFunction& function) {
  lua_pushlightuserdata(state, const_cast<EngineFunction*>(&function));
  lua_pushcclosure(state, callEngineFunction, 1);
  lua_setglobal(state, function.name);
}

void RegisterEngineFunctions(lua_State* state) {
  for (Slice slice : Slices()) {
    for (const EngineFunction& function : slice) RegisterEngineFunction(state, function);
  }
}

size_t CountEngineFunctions() {
  size_t count = 0;
  for (Slice slice : Slices()) count += slice.size();
  return count;
}
