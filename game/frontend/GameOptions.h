#pragma once
// The game's keys of the OPTIONS section of Config.ini, each with the default its readers use
// when the key is missing or says nothing they understand. Numbers are the player's text, read
// and written as the engine's settings are: bounded to their range with a line in the log, and
// written only as a value that reads back the same. The keys the engine reads too are the
// engine's declarations.
#include <cstdint>
#include <string>

#include "core/EngineSettings.h"

class qorScene;

using BoolOption = BoolSetting;
struct RealOption {  // missing reads as 0
  const char* key;
  float lowest = 0.0f, highest = 1.0f;
};
using IntOption = IntSetting;
using TextOption = TextSetting;

namespace option {
// Empty: the registry's language decides.
inline constexpr TextOption kLanguage{"Language"};
inline constexpr RealOption kDetail{"Detail"};
inline constexpr BoolOption kSpecialFX{"SpecialFX", true};
inline constexpr BoolOption kFastMovement{"FastMovement", false};
inline constexpr RealOption kSoundVolume{"SoundVolume"};
inline constexpr RealOption kMusicVolume{"MusicVolume"};
inline constexpr RealOption kGamma{"Gamma"};
inline constexpr BoolOption kAutomaticCamera{"AutomaticCamera", true};
inline constexpr BoolOption kShowBoard{"ShowBoard", true};
inline constexpr BoolOption kShowCaptured{"ShowCaptured", true};
inline constexpr BoolOption kShowGameStatus{"ShowGameStatus", true};
// The display starts windowed, yet the options window's checkbox starts ticked.
inline constexpr BoolOption kFullScreen = setting::kFullScreen;
inline constexpr BoolOption kFullScreenCheckbox{setting::kFullScreen.key, true};
inline constexpr IntOption kScreenWidth = setting::kScreenWidth;
inline constexpr IntOption kScreenHeight = setting::kScreenHeight;
inline constexpr TextOption kPlayerName{"PlayerName"};
// A host name or address, optionally ":" and a port.
inline constexpr TextOption kHost{"Host"};
inline constexpr BoolOption kNoOnline{"NoOnline", false};
// 2 places the main menu to the right.
inline constexpr IntOption kPosition{"Position", 0};
}  // namespace option

float ReadOption(const qorScene& scene, const RealOption& option);
// Booleans, integers and texts are the engine's kinds, read as its settings are.
template <typename Option>
auto ReadOption(const qorScene& scene, const Option& option) -> decltype(ReadSetting(scene, option)) {
  return ReadSetting(scene, option);
}

// Into the OPTIONS section of Config.ini and into the settings in memory, so that a display
// restart builds the windows from what was written. Booleans are written "true" or "false",
// reals with two decimals.
void WriteOption(qorScene& scene, const RealOption& option, float value);
template <typename Option, typename Value>
auto WriteOption(qorScene& scene, const Option& option, const Value& value)
    -> decltype(SaveSetting(scene, option, value)) {
  SaveSetting(scene, option, value);
}
// Whether the settings hold the key at all.
bool IsOptionSet(const qorScene& scene, const char* key);
