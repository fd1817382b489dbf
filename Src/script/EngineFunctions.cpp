#include "script/EngineFunctions.h"

#include <lua.hpp>

#include <vector>

#include "script/EngineCall.h"

namespace {

using Slice = std::span<const EngineFunction>;

// Made on first use, so it exists whichever family's file starts first.
std::vector<Slice>& Slices() {
  static std::vector<Slice> slices;
  return slices;
}

// Every engine function is this closure over its table entry.
int CallEngineFunction(lua_State* state) {
  const auto* function = static_cast<const EngineFunction*>(lua_touserdata(state, lua_upvalueindex(1)));
  EngineCall call(state, *function);
  if (function->body) function->body(call);
  call.RaiseRefusal();
  return call.ResultCount();
}

}  // namespace

EngineFunctionFamily::EngineFunctionFamily(std::span<const EngineFunction> functions) { Slices().push_back(functions); }

void RegisterEngineFunction(lua_State* state, const EngineFunction& function) {
  lua_pushlightuserdata(state, const_cast<EngineFunction*>(&function));
  lua_pushcclosure(state, CallEngineFunction, 1);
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
