#pragma once
// The weather of the current level: one of four kinds, each with a light level that the sky
// multiplies into the sun and (but fine) a cloud layer on a flattened dome that follows the
// camera and turns slowly; a change of kind fades light and layers over a given time. Rain is
// independent of the kind: curtains that fall around the camera and splash on the ground. Each
// level load makes a new weather; it updates and draws only while its device objects exist.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CSceneObject.h"
#include "platform/d3d8/d3d8.h"
#include "effects/CRainEmitter.h"

class CTexture;

class CWeather : public CSceneObject {
 public:
  enum Kind : int32_t { kFine = 0, kCloudy = 1, kOvercast = 2, kStorm = 3 };
  // Units below the top of a new curtain that the ground is looked for.
  static constexpr float kRainHeight = 2500.0f;

  CWeather() = default;
  ~CWeather() override;
  bool ReleaseDeviceObjects() override;
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  // The fade, one more curtain while fewer fall than wanted, the curtains; false until created.
  bool Update(qorScene* scene) override;
  // The cloud layers' primitives; the rain goes to the scene's transparent triangles. -1 until
  // created.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  // Starts fading to the kind over the seconds (0: at once). False, changing nothing, while a
  // fade runs; the current kind is accepted without a fade.
  bool SetWeather(int32_t kind, float seconds);
  int32_t GetKind() const { return m_kind; }
  // How far the fade has come, 0 to 1.
  float GetFade() const { return m_fade; }
  // The light level the sky multiplies into the sun's colour.
  float GetLight() const { return m_light; }
  // The number of rain curtains wanted; cars take 51 or more as a wet road.
  int32_t GetRainLevel() const { return m_rainLevel; }
  // Curtains already falling go on.
  void SetRainLevel(int32_t count) { m_rainLevel = count; }
  const std::vector<std::unique_ptr<CRainEmitter>>& GetCurtains() const { return m_curtains; }
  bool IsCreated() const { return m_created; }

 private:
  static float LevelOf(int32_t kind);
  bool CreateCloudDome(IDirect3DDevice8* device, qorScene* scene);
  void UpdateFade(float dt);
  void SpawnCurtain(qorScene* scene);
  void DrawRain(qorScene* scene) const;
  void SetCloudStates(IDirect3DDevice8* device) const;
  int32_t DrawLayer(IDirect3DDevice8* device, int32_t kind, float factor) const;

  IDirect3DVertexBuffer8* m_vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* m_indexBuffer = nullptr;
  UINT m_vertexCount = 0;
  UINT m_primitiveCount = 0;
  // The scene's "sky1", "sky2" and "sky3": cloudy, overcast, storm.
  CTexture* m_layers[3] = {};

  int32_t m_kind = kFine;
  int32_t m_previousKind = kFine;
  float m_fade = 1.0f;  // 0 to 1; below 1 while fading
  float m_elapsed = 0.0f;
  float m_duration = 0.0f;
  float m_light = 1.0f;
  float m_fromLight = 0.0f;
  float m_toLight = 1.0f;
  bool m_created = false;
  int32_t m_rainLevel = 0;
  std::vector<std::unique_ptr<CRainEmitter>> m_curtains;
};
