#include "frontend/GameOptions.h"

#include <cstdio>

#include "core/ParseValue.h"
#include "core/qorScene.h"

namespace {
const char kSection[] = "OPTIONS";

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
  return ParseFloat(scene.GetSetting(option.key), 0.0f);
}

int32_t ReadOption(const qorScene& scene, const IntOption& option) {
  return ParseInt(scene.GetSetting(option.key), option.fallback);
}

std::string ReadOption(const qorScene& scene, const TextOption& option) {
  return scene.GetSetting(option.key);
}

void WriteOption(qorScene& scene, const BoolOption& option, bool value) {
  Keep(scene, option.key, value ? "true" : "false");
}

void WriteOption(qorScene& scene, const RealOption& option, float value) {
  char text[64];
  snprintf(text, sizeof text, "%.2f", value);
  Keep(scene, option.key, text);
}

void WriteOption(qorScene& scene, const IntOption& option, int32_t value) {
  Keep(scene, option.key, std::to_string(value).c_str());
}

void WriteOption(qorScene& scene, const TextOption& option, const std::string& value) {
  Keep(scene, option.key, value.c_str());
}
