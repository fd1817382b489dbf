#include "effects/CWeather.h"

#include <algorithm>

#include "core/qorScene.h"

float CWeather::LevelOf(int32_t kind) {
  static const float kLevels[] = {1.0f, 0.95f, 0.8f, 0.45f};
  return kLevels[std::clamp(kind, 0, 3)];
}

bool CWeather::SetWeather(int32_t kind, float seconds) {
  if (m_fade < 1.0f) return false;
  if (kind == m_kind) return true;
  m_previousKind = m_kind;
  m_kind = kind;
  m_duration = seconds;
  m_elapsed = 0.0f;
  m_fade = seconds == 0.0f ? 1.0f : 0.0f;
  m_fromLight = LevelOf(m_previousKind);
  m_toLight = LevelOf(m_kind);
  return true;
}

bool CWeather::Update(qorScene* scene) {
  if (m_fade < 1.0f) {
    m_light = m_fromLight + (m_toLight - m_fromLight) * m_fade;
    // A duration of no length (or below it) ends the fade at once.
    m_fade = m_duration > 0.0f ? std::min(m_elapsed / m_duration, 1.0f) : 1.0f;
    m_elapsed += scene->GetDT();
  } else {
    m_light = m_toLight;
  }
  return true;
}
