#pragma once
// What scripts may do with each kind of reach beyond the scene (EngineReach). Every script the
// game runs shares the one Lua state, and a level script may come with a downloaded arena: a
// rule here holds for it, for the game's own scripts and for console lines alike.
#include <cstdint>

struct EngineFunction;

enum class ReachRule : uint8_t {
  kUndecided,  // a kind nobody ruled on: refused all the same
  kAllowed,
  kRefused,
};

struct ReachDecision {
  ReachRule rule;
  const char* refusal;  // what the refusal's console line says; null for an allowed kind
};

ReachDecision DecideReach(uint8_t kind);
// Why a script may not call the function, for its console line; null when it may.
const char* RefusalOf(const EngineFunction& function);
