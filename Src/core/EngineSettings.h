#pragma once
// Every key of Config.ini that the engine reads, each with the default its readers use when the
// key is missing and, for numbers, the range the engine can use. Numbers are the player's text,
// read as the parsers read them: a value outside the range reads as the nearest value of the
// range, NaN and a text without any number as the default. A text that is not just a number or
// a value out of range says so in one log line. Only a value that reads back the same
// is written. The rows are in EngineSettings.def: a setting is added there, and only there.
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "platform/dplay8/PeerSettings.h"  // the network rows' defaults

class qorScene;

struct BoolSetting {
  const char* key;
  bool fallback;
};
struct IntSetting {
  const char* key;
  int32_t fallback;
  int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
};
// Every 32-bit value is a colour.
struct HexSetting {
  const char* key;
  uint32_t fallback;
};
struct FloatSetting {
  const char* key;
  float fallback;
  float lowest, highest;
};
struct TextSetting {
  const char* key;
  const char* fallback;
};

namespace setting {
#define QOR_SETTING(name, kind, key, ...) inline constexpr kind name{key, __VA_ARGS__};
#include "core/EngineSettings.def"
#undef QOR_SETTING
// Top-left, top-right, bottom-left, bottom-right.
inline constexpr HexSetting kConsoleCorners[4] = {kConsoleTopLeft, kConsoleTopRight, kConsoleBottomLeft,
                                                  kConsoleBottomRight};
}  // namespace setting

// A row of a settings table, of whichever kind.
using AnySetting = std::variant<BoolSetting, IntSetting, HexSetting, FloatSetting, TextSetting>;

// The rows, to walk.
inline constexpr AnySetting kEngineSettings[] = {
#define QOR_SETTING(name, kind, key, ...) setting::name,
#include "core/EngineSettings.def"
#undef QOR_SETTING
};

bool ReadSetting(const qorScene& scene, const BoolSetting& setting);
int32_t ReadSetting(const qorScene& scene, const IntSetting& setting);
uint32_t ReadSetting(const qorScene& scene, const HexSetting& setting);
float ReadSetting(const qorScene& scene, const FloatSetting& setting);
std::string ReadSetting(const qorScene& scene, const TextSetting& setting);
// MaxDecaledShadows or MaxProjectedShadows as the shadow manager makes them: every slot holds a
// texture of TempRSWidth x TempRSHeight, made at each level start, so a kind gets no more slots
// than 64 of 256 x 256 hold in texels; a count cut says so in one log line.
int32_t ReadShadowSlots(const qorScene& scene, const IntSetting& slots);

// Into the OPTIONS section of Config.ini and into the settings in memory, so that a restart
// builds from what was written. Booleans are written "true" or "false", integers bounded.
void SaveSetting(qorScene& scene, const BoolSetting& setting, bool value);
void SaveSetting(qorScene& scene, const IntSetting& setting, int32_t value);
void SaveSetting(qorScene& scene, const TextSetting& setting, const std::string& value);
