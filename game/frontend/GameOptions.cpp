/*
 * Moves option values between the settings, the script globals and each option's follower.
 * ApplyStoredOptions carries settings into globals and followers, SaveOptions carries globals back
 * into the settings, and both pass over rows of kGameOptions without a key or a global.
 */
#include "frontend/GameOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qorScene.h"
#include "script/CScriptSystem.h"

namespace {
constexpr float kLowest = 0.0f, kHighest = 1.0f;

BoolSetting asBool(const GameOption& option) { return {option.key, option.fallback != 0.0f}; }
FloatSetting asNumber(const GameOption& option) { return {option.key, option.fallback, kLowest, kHighest}; }
}  // namespace

float ReadOption(const qorScene& scene, const GameOption& option) {
  if (!option.key) return option.fallback;
  if (option.control == OptionControl::kCheckbox) return ReadSetting(scene, asBool(option)) ? 1.0f : 0.0f;
  return ReadSetting(scene, asNumber(option));
}

// Does not test option.key, so a caller checks it first, as SaveOptions does.
void WriteOption(qorScene& scene, const GameOption& option, float value) {
  if (option.control == OptionControl::kCheckbox) {
    // Only the whole part counts: 0.5 is stored as false, 1.0 and -1.0 as true.
    SaveSetting(scene, asBool(option), std::trunc(value) != 0.0f);
    return;
  }
  // NaN is caught first because std::clamp would hand it through: both of its comparisons are
  // false for NaN.
  const float bounded = std::isnan(value) ? option.fallback : std::clamp(value, kLowest, kHighest);
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", bounded);
  SaveSetting(scene, TextSetting{option.key, ""}, text);
}

bool IsOptionSet(const qorScene& scene, const char* key) { return !scene.GetSetting(key).empty(); }

void ApplyOption(qorScene* scene, const GameOption& option, float value) {
  if (option.global) scene->GetScriptSystem()->SetGlobalNumber(option.global, value);
  if (option.follower) option.follower(scene, value);
}

void ApplyStoredOptions(qorScene* scene) {
  for (const GameOption& option : kGameOptions)
    if (option.key && option.global) ApplyOption(scene, option, ReadOption(*scene, option));
}

void SaveOptions(qorScene* scene) {
  for (const GameOption& option : kGameOptions)
    if (option.key && option.global)
      WriteOption(*scene, option, scene->GetScriptSystem()->GetGlobalNumber(option.global));
}
