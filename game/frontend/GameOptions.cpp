#include "frontend/GameOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CConsole.h"
#include "core/ParseValue.h"
#include "core/qorScene.h"

namespace {
// A number of the option's range; NaN gives the default, 0.
float Bounded(const RealOption& option, float value) {
  return std::isnan(value) ? std::clamp(0.0f, option.lowest, option.highest)
                           : std::clamp(value, option.lowest, option.highest);
}

void LogBounded(const qorScene& scene, const char* key, const std::string& text, const char* used) {
  LogMessage(scene.GetConsole(), "Options: %s \"%s\" is out of range, using %s", key, text.c_str(), used);
}
}  // namespace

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

void WriteOption(qorScene& scene, const RealOption& option, float value) {
  char text[64];
  snprintf(text, sizeof text, "%.2f", Bounded(option, value));
  SaveSetting(scene, TextSetting{option.key}, text);
}

bool IsOptionSet(const qorScene& scene, const char* key) { return !scene.GetSetting(key).empty(); }
