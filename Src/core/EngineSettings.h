#pragma once
// Every key of Config.ini that the engine reads, each with the default its readers use when the
// key is missing and, for numbers, the range the engine can use. Numbers are the player's text,
// read as the parsers read them: a value outside the range reads as the nearest value of the
// range, NaN as the default. A text that is not just a number (where it holds none the parsers
// read 0) or a value out of range says so in one log line. Only a value that reads back the same
// is written.
#include <cstdint>
#include <limits>
#include <string>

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
struct TextSetting {  // missing reads as empty
  const char* key;
};

namespace setting {
// Display and device.
inline constexpr BoolSetting kFullScreen{"FullScreen", false};
inline constexpr IntSetting kScreenWidth{"ScreenWidth", 800, 640, 1 << 15};
inline constexpr IntSetting kScreenHeight{"ScreenHeight", 600, 480, 1 << 15};
inline constexpr BoolSetting kForceSVP{"ForceSVP", false};
inline constexpr BoolSetting kStencilShadows{"StencilShadows", true};
inline constexpr BoolSetting kMotionBlur{"MotionBlur", false};
inline constexpr BoolSetting kWaterReflectCity{"WaterReflectCity", false};
// Unsigned; no texture of the device is larger.
inline constexpr IntSetting kTempRSWidth{"TempRSWidth", 256, 1, 2048};
inline constexpr IntSetting kTempRSHeight{"TempRSHeight", 256, 1, 2048};
inline constexpr BoolSetting kDynamicVB{"DynamicVB", true};
// "compatibility" in any letter case keeps device resources in the managed pool.
inline constexpr TextSetting kOptimizeFor{"OptimizeFor"};

// The frame.
inline constexpr BoolSetting kWaterRefl{"WaterRefl", false};
inline constexpr BoolSetting kWire{"wire", false};
inline constexpr BoolSetting kCaustics{"Caustics", true};
// Units a frame, ten times that with Shift; faster would cross the whole view in a frame.
inline constexpr FloatSetting kFlySpeed{"FlySpeed", 0.0f, 0.0f, 10000.0f};
// Missing counts as on; 0 switches the level's gravity off.
inline constexpr IntSetting kGravity{"gravity", 1};

// Recording: frames as large as the capture surface the grab takes; beyond the grades' ranges
// every byte is already black or white.
inline constexpr IntSetting kVideoWidth{"VideoWidth", 320, 1, 512};
inline constexpr IntSetting kVideoHeight{"VideoHeight", 200, 1, 512};
inline constexpr FloatSetting kVideoBrightness{"VideoBrightness", 0.0f, 0.0f, 2.0f};
inline constexpr FloatSetting kVideoContrast{"VideoContrast", 0.0f, 0.0f, 256.0f};
// A four-character compressor code; empty offers the first one.
inline constexpr TextSetting kVideoCodec{"VideoCodec"};

// Console.
inline constexpr TextSetting kFontFile{"FontFile"};
inline constexpr TextSetting kFont{"Font"};
inline constexpr BoolSetting kShowConsole{"ShowConsole", false};
inline constexpr BoolSetting kConsoleDebugInfo{"ConsoleDebugInfo", false};
// Top-left, top-right, bottom-left, bottom-right.
inline constexpr HexSetting kConsoleCorners[4] = {{"Console_X1Y1_ARGB", 0x800A1080},
                                                  {"Console_X2Y1_ARGB", 0x80100A80},
                                                  {"Console_X1Y2_ARGB", 0x20200AF0},
                                                  {"Console_X2Y2_ARGB", 0x200A20F0}};

// Models and shadows.
inline constexpr BoolSetting kBumpMapping{"BumpMapping", true};
inline constexpr BoolSetting kEnvMapping{"EnvMapping", true};
// Unsigned. Every slot holds a texture and is rendered every frame: more shadows of a kind
// would cost more than they show. Cars and characters draw their own decal while there are none.
inline constexpr IntSetting kMaxDecaledShadows{"MaxDecaledShadows", 0, 0, 64};
inline constexpr IntSetting kMaxProjectedShadows{"MaxProjectedShadows", 0, 0, 64};
inline constexpr BoolSetting kBlurDecaledShadows{"BlurDecaledShadows", false};
inline constexpr BoolSetting kBlurProjectedShadows{"BlurProjectedShadows", false};

// Effects and traffic.
inline constexpr BoolSetting kEMBM{"EMBM", true};
inline constexpr BoolSetting kWaterBlur{"WaterBlur", false};
// Shafts 200 / density apart, never closer than 100: above 2 they stand no closer.
inline constexpr FloatSetting kGodRays{"GodRays", 0.0f, 0.0f, 2.0f};
// Hours a sky pass moves the clock, either way; a day comes round to the same hour.
inline constexpr FloatSetting kTimeSpeed{"TimeSpeed", 0.0f, -24.0f, 24.0f};
// A level loads its flowers only when asked, yet a missing key later keeps drawing them.
inline constexpr BoolSetting kDrawFlowers{"DrawFlowers", false};
inline constexpr BoolSetting kDrawFlowersLater{"DrawFlowers", true};
// Cars and pedestrians each, truncated; far beyond any pool a level builds.
inline constexpr FloatSetting kTrafficDensity{"TrafficDensity", 0.0f, 0.0f, 10000.0f};
}  // namespace setting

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
