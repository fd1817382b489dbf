#include "frontend/GameOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CConsole.h"
#include "core/ParseValue.h"
#include "core/qorScene.h"

namespace {
const char kSection[] = "OPTIONS";

// A number of the option's range; NaN gives the default, 0.
float Bounded(const RealOption& option, float value) {
  return std::isnan(value) ? std::clamp(0.0f, option.lowest, option.highest)
                           : std::clamp(value, option.lowest, option.highest);
}

void LogBounded(const qorScene& scene, const char* key, const std::string& text, const char* used) {
  LogMessage(scene.GetConsole(), "Options: %s \"%s\" is out of range, using %s", key, text.c_str(), used);
}

// The settings in memory too: a display restart builds everything again from them.
void Keep(qorScene& scene, const char* key, const char* text) {
  scene.WriteSetting(kSection, key, text);
  scene.SetSetting(key, text);
}
}  // namespace

bool ReadOption(const qorScene& scene, const BoolOption& option) {
  return ParseBool(scene.GetSetting(option.key), option.fallback);
}

float ReadOption(const qorScene& scene, const RealOption& option) {
  const std::string text = scene.GetSetting(option.key);
  const float value = ParseFloat(text, 0.0f);
  const float bounded = Bounded(option, value);
  if (bounded != value) {
    char used[32];
    std::snprintf(used, sizeof used, "%.2f", bounded);
    LogBounded(scene, option.key, text, used);
  }
  return bounded;
}

int32_t ReadOption(const qorScene& scene, const IntOption& option) {
  const std::string text = scene.GetSetting(option.key);
  const int32_t value = ParseInt(text, option.fallback);
  const int32_t bounded = std::clamp(value, option.lowest, option.highest);
  if (bounded != value) LogBounded(scene, option.key, text, std::to_string(bounded).c_str());
  return bounded;
}

std::string ReadOption(const qorScene& scene, const TextOption& option) {
  return scene.GetSetting(option.key);
}

void WriteOption(qorScene& scene, const BoolOption& option, bool value) {
  Keep(scene, option.key, value ? "true" : "false");
}

void WriteOption(qorScene& scene, const RealOption& option, float value) {
  char text[64];
  snprintf(text, sizeof text, "%.2f", Bounded(option, value));
  Keep(scene, option.key, text);
}

void WriteOption(qorScene& scene, const IntOption& option, int32_t value) {
  Keep(scene, option.key, std::to_string(std::clamp(value, option.lowest, option.highest)).c_str());
}

void WriteOption(qorScene& scene, const TextOption& option, const std::string& value) {
  Keep(scene, option.key, value.c_str());
}

bool IsOptionSet(const qorScene& scene, const char* key) { return !scene.GetSetting(key).empty(); }
