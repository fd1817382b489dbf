#pragma once
// The game's keys of the OPTIONS section of Config.ini, each with the default its readers use
// when the key is missing or says nothing they understand. Numbers are the player's text: one
// outside its range, or no number at all, is read as the nearest value of the range (the
// default for one that is not a number) with a line in the log, and written only as a value
// that reads back the same.
#include <cstdint>
#include <limits>
#include <string>

class qorScene;

struct BoolOption {
  const char* key;
  bool fallback;
};
struct RealOption {  // missing reads as 0
  const char* key;
  float lowest = 0.0f, highest = 1.0f;
};
struct IntOption {
  const char* key;
  int32_t fallback;
  int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
};
struct TextOption {  // missing reads as empty
  const char* key;
};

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
inline constexpr BoolOption kFullScreen{"FullScreen", false};
inline constexpr BoolOption kFullScreenCheckbox{"FullScreen", true};
// The bounds the display start-up keeps to.
inline constexpr IntOption kScreenWidth{"ScreenWidth", 800, 640, 1 << 15};
inline constexpr IntOption kScreenHeight{"ScreenHeight", 600, 480, 1 << 15};
inline constexpr TextOption kPlayerName{"PlayerName"};
// A host name or address, optionally ":" and a port.
inline constexpr TextOption kHost{"Host"};
inline constexpr BoolOption kNoOnline{"NoOnline", false};
// 2 places the main menu to the right.
inline constexpr IntOption kPosition{"Position", 0};
}  // namespace option

bool ReadOption(const qorScene& scene, const BoolOption& option);
float ReadOption(const qorScene& scene, const RealOption& option);
int32_t ReadOption(const qorScene& scene, const IntOption& option);
std::string ReadOption(const qorScene& scene, const TextOption& option);

// Into the OPTIONS section of Config.ini and into the settings in memory, so that a display
// restart builds the windows from what was written. Booleans are written "true" or "false",
// reals with two decimals.
void WriteOption(qorScene& scene, const BoolOption& option, bool value);
void WriteOption(qorScene& scene, const RealOption& option, float value);
void WriteOption(qorScene& scene, const IntOption& option, int32_t value);
void WriteOption(qorScene& scene, const TextOption& option, const std::string& value);
// Whether the settings hold the key at all.
bool IsOptionSet(const qorScene& scene, const char* key);
