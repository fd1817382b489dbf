#pragma once
// The weather of the current level: one of four kinds, whose light level fades into the next
// over a given time, and rain. Each level load makes a new one. Until the clouds and the rain
// curtains join, it draws nothing.
#include <cstdint>

#include "core/CSceneObject.h"

class CWeather : public CSceneObject {
 public:
  enum Kind : int32_t { kFine = 0, kCloudy = 1, kOvercast = 2, kStorm = 3 };

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  // Carries a running fade on by the scene's frame time.
  bool Update(qorScene* scene) override;
  // Nothing drawn.
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return -1; }

  // Starts fading to the kind over the seconds (0: at once). False, changing nothing, while a
  // fade runs; the current kind is accepted without a fade.
  bool SetWeather(int32_t kind, float seconds);
  int32_t GetKind() const { return m_kind; }
  // The light level the sky multiplies into the sun's colour.
  float GetLight() const { return m_light; }
  // The number of rain curtains wanted; cars take 51 or more as a wet road.
  int32_t GetRainLevel() const { return m_rainLevel; }
  // Curtains already falling go on.
  void SetRainLevel(int32_t count) { m_rainLevel = count; }

 private:
  static float LevelOf(int32_t kind);

  int32_t m_kind = kFine;
  int32_t m_previousKind = kFine;
  float m_fade = 1.0f;  // 0 to 1; below 1 while fading
  float m_elapsed = 0.0f;
  float m_duration = 0.0f;
  float m_light = 1.0f;
  float m_fromLight = 0.0f;
  float m_toLight = 1.0f;
  int32_t m_rainLevel = 0;
};
