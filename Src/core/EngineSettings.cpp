#include "core/EngineSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CConsole.h"
#include "core/ParseValue.h"
#include "core/qorScene.h"
#include "platform/crt/CrtString.h"

namespace {
const char kSection[] = "OPTIONS";

enum class Digits { kDecimal, kHexadecimal, kReal };

constexpr char kBlanks[] = " \t\n\r\v\f";

bool isDigit(char c, Digits digits) {
  const bool decimal = c >= '0' && c <= '9';
  if (digits != Digits::kHexadecimal) return decimal;
  return decimal || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Where the number its parser reads at the start of the text ends; 0 when there is none.
size_t numberEnd(const std::string& text, Digits digits) {
  if (digits == Digits::kReal) {
    const char* end = nullptr;
    crt::strtod(text.c_str(), &end);
    return static_cast<size_t>(end - text.c_str());
  }
  size_t at = std::min(text.find_first_not_of(kBlanks), text.size());
  if (digits == Digits::kHexadecimal && (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0)) {
    at += 2;
  } else if (digits == Digits::kDecimal && at < text.size() && (text[at] == '+' || text[at] == '-')) {
    ++at;
  }
  const size_t first = at;
  while (at < text.size() && isDigit(text[at], digits)) ++at;
  return at > first ? at : 0;
}

// One number and blanks: what else the text holds, the parser dropped.
bool isWholeNumber(const std::string& text, Digits digits) {
  const size_t end = numberEnd(text, digits);
  return end > 0 && text.find_first_not_of(kBlanks, end) == std::string::npos;
}

// Where the parsers would read 0 from a text without any number, the setting has none.
bool holdsNumber(const std::string& text, Digits digits) { return text.empty() || numberEnd(text, digits) > 0; }

// One line for each bad text, however often it is read.
void report(const qorScene& scene, const char* key, const std::string& text, const char* what,
            const std::string& used) {
  if (scene.IsNewSettingReport(key, text))
    LogMessage(scene.GetConsole(), "Settings: %s \"%s\" %s, using %s", key, text.c_str(), what, used.c_str());
}

// A text that is no number reads as the parsers read it; shown only when a line is logged.
template <typename Value, typename Show>
void reportBad(const qorScene& scene, const char* key, const std::string& text, bool number, Value read, Value used,
               Show shown) {
  if (!number) {
    report(scene, key, text, "is no number", shown(used));
  } else if (read != used) {
    report(scene, key, text, "is out of range", shown(used));
  }
}

std::string shownHex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string shownReal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

bool ReadSetting(const qorScene& scene, const BoolSetting& setting) {
  return ParseBool(scene.GetSetting(setting.key), setting.fallback);
}

int32_t ReadSetting(const qorScene& scene, const IntSetting& setting) {
  const std::string text = scene.GetSetting(setting.key);
  const int32_t read = holdsNumber(text, Digits::kDecimal) ? ParseInt(text, setting.fallback) : setting.fallback;
  const int32_t used = std::clamp(read, setting.lowest, setting.highest);
  const bool number = text.empty() || isWholeNumber(text, Digits::kDecimal);
  reportBad(scene, setting.key, text, number, read, used, [](int32_t value) { return std::to_string(value); });
  return used;
}

uint32_t ReadSetting(const qorScene& scene, const HexSetting& setting) {
  const std::string text = scene.GetSetting(setting.key);
  const uint32_t read = holdsNumber(text, Digits::kHexadecimal) ? ParseHex(text, setting.fallback) : setting.fallback;
  const bool number = text.empty() || isWholeNumber(text, Digits::kHexadecimal);
  reportBad(scene, setting.key, text, number, read, read, shownHex);
  return read;
}

float ReadSetting(const qorScene& scene, const FloatSetting& setting) {
  const std::string text = scene.GetSetting(setting.key);
  const float read = holdsNumber(text, Digits::kReal) ? ParseFloat(text, setting.fallback) : setting.fallback;
  // NaN has no nearest value.
  const float used = std::isnan(read) ? setting.fallback : std::clamp(read, setting.lowest, setting.highest);
  const bool number = text.empty() || (!std::isnan(read) && isWholeNumber(text, Digits::kReal));
  reportBad(scene, setting.key, text, number, read, used, shownReal);
  return used;
}

std::string ReadSetting(const qorScene& scene, const TextSetting& setting) {
  const std::string text = scene.GetSetting(setting.key);
  return text.empty() ? setting.fallback : text;
}

int32_t ReadShadowSlots(const qorScene& scene, const IntSetting& slots) {
  constexpr int64_t kSlotTexels = int64_t(64) * 256 * 256;
  // A kind asked for keeps one slot at the largest size: the cars and characters draw their own
  // shadows only where there are none.
  static_assert(kSlotTexels >= int64_t(setting::kTempRSWidth.highest) * setting::kTempRSHeight.highest);
  const int32_t asked = ReadSetting(scene, slots);
  const int32_t width = ReadSetting(scene, setting::kTempRSWidth);
  const int32_t height = ReadSetting(scene, setting::kTempRSHeight);
  const int32_t held = static_cast<int32_t>(std::min<int64_t>(asked, kSlotTexels / (int64_t(width) * height)));
  if (held == asked) return held;
  char line[160];
  std::snprintf(line, sizeof line, "Settings: %s %d is too many slots of %d x %d, using %d", slots.key, asked, width,
                height, held);
  // Under a name of its own: the count's range report keeps the key's.
  if (scene.IsNewSettingReport(std::string(slots.key) + " slots", line)) LogMessage(scene.GetConsole(), "%s", line);
  return held;
}

void SaveSetting(qorScene& scene, const BoolSetting& setting, bool value) {
  scene.WriteSetting(kSection, setting.key, value ? "true" : "false");
}

void SaveSetting(qorScene& scene, const IntSetting& setting, int32_t value) {
  scene.WriteSetting(kSection, setting.key, std::to_string(std::clamp(value, setting.lowest, setting.highest)).c_str());
}

void SaveSetting(qorScene& scene, const TextSetting& setting, const std::string& value) {
  scene.WriteSetting(kSection, setting.key, value.c_str());
}
