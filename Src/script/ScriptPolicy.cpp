#include "script/ScriptPolicy.h"

#include "script/EngineFunctions.h"

ReachDecision DecideReach(uint8_t kind) {
  switch (kind) {
    // A program runs as the player, past every bound the scripts are held to.
    case kReachProgram:
      return {ReachRule::kRefused, "scripts run no program"};
    // Values of the game's own options and key, which the game reads as values, never as code.
    case kReachSettingsFile:
    case kReachRegistry:
      return {ReachRule::kAllowed, nullptr};
    // A console line that is Lua comes back to this state, under these same rules.
    case kReachConsole:
      return {ReachRule::kAllowed, nullptr};
    // The bodies write only new files, or files of their own kind, inside the game's folders.
    case kReachFileWrite:
      return {ReachRule::kAllowed, nullptr};
    default:
      return {ReachRule::kUndecided, "scripts may not reach this"};
  }
}

const char* RefusalOf(const EngineFunction& function) {
  for (unsigned bit = 1; bit <= 0x80; bit <<= 1) {
    if (!(function.reach & bit)) continue;
    ReachDecision decision = DecideReach(static_cast<uint8_t>(bit));
    if (decision.rule != ReachRule::kAllowed) return decision.refusal;
  }
  return nullptr;
}
