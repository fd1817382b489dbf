#pragma once
// The game's keys of the OPTIONS section of Config.ini, each with the default its readers use
// when the key is missing or says nothing they understand, read and written as the engine's
// settings are: numbers bounded to their range with a line in the log, and written only as a
// value that reads back the same. The keys the engine reads too are the engine's rows. The
// game's rows are in GameOptions.def: a key or an option is added there, and only there.
#include <string>

#include "core/EngineSettings.h"
#include "frontend/Difficulty.h"
#include "frontend/Volumes.h"

class qorScene;

enum class OptionControl { kSlider, kCheckbox };

// What a window's slider or check box of an option stands for.
struct GameOption {
  const char* key;  // null: the controls alone hold it
  OptionControl control;
  float fallback;      // a check box's is 1 or 0
  const char* global;  // null: no script sees it
  const char* widget;
  void (*follower)(qorScene* scene, float value);  // what else takes a new value; may be null
};

namespace option {
#define QOR_SETTING(name, kind, key, ...) inline constexpr kind name{key, __VA_ARGS__};
#define QOR_OPTION(name, key, control, fallback, global, widget, follower) \
  inline constexpr GameOption name{key, OptionControl::control, fallback, global, widget, follower};
#include "frontend/GameOptions.def"
#undef QOR_OPTION
#undef QOR_SETTING
inline constexpr BoolSetting kFullScreen = setting::kFullScreen;
inline constexpr IntSetting kScreenWidth = setting::kScreenWidth;
inline constexpr IntSetting kScreenHeight = setting::kScreenHeight;
}  // namespace option

// The rows, to walk: the settings, then the options.
inline constexpr AnySetting kGameSettings[] = {
#define QOR_SETTING(name, kind, key, ...) option::name,
#define QOR_OPTION(name, ...)
#include "frontend/GameOptions.def"
#undef QOR_OPTION
#undef QOR_SETTING
};
inline constexpr GameOption kGameOptions[] = {
#define QOR_SETTING(name, ...)
#define QOR_OPTION(name, ...) option::name,
#include "frontend/GameOptions.def"
#undef QOR_OPTION
#undef QOR_SETTING
};

// The engine's kinds, read as its settings are.
template <typename Setting>
auto ReadOption(const qorScene& scene, const Setting& setting) -> decltype(ReadSetting(scene, setting)) {
  return ReadSetting(scene, setting);
}
// A slider's number of 0 to 1, or 1 or 0 for a check box; the default without a key.
float ReadOption(const qorScene& scene, const GameOption& option);

// Into the OPTIONS section of Config.ini and into the settings in memory, so that a display
// restart builds the windows from what was written. Booleans are written "true" or "false",
// a slider's number with two decimals.
template <typename Setting, typename Value>
auto WriteOption(qorScene& scene, const Setting& setting, const Value& value)
    -> decltype(SaveSetting(scene, setting, value)) {
  SaveSetting(scene, setting, value);
}
// A check box is ticked by any value whose whole part is not 0.
void WriteOption(qorScene& scene, const GameOption& option, float value);
// Whether the settings hold the key at all.
bool IsOptionSet(const qorScene& scene, const char* key);

// The option's global and its follower take the value.
void ApplyOption(qorScene* scene, const GameOption& option, float value);
// At the game's start: each option a global holds takes its value from the settings.
void ApplyStoredOptions(qorScene* scene);
// Each option a global holds, as the global holds it, into Config.ini.
void SaveOptions(qorScene* scene);
