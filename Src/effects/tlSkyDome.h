#pragma once
// The time-of-day sky that the scene embeds: a dome of vertex colours from the daylight model,
// the planets, the stars and the sun, and the sun light that follows the clock. Recomputing the
// dome's colours is slow, so a worker spreads each pass over a time budget; the update takes a
// finished pass over, moves the clock on by the time speed and lets the sun glide between the
// positions of the interval's two ends. One pass runs per SetTime.
#include <memory>
#include <string>
#include <vector>

#include "core/CSceneObject.h"
#include "core/Vec3.h"
#include "effects/CSkyModel.h"
#include "effects/CSkyWorker.h"
#include "effects/SkyPlanet.h"
#include "platform/d3d8/d3d8.h"

class CPlanetMesh;
class CStarDome;
class CSun;
class CTexture;

class tlSkyDome : public CSceneObject {
 public:
  // Time speed until the first device creation reads the setting: a minute per pass.
  static constexpr float kInitialTimeSpeed = 0.016666668f;

  // Starts the first, empty pass: its signal waits for the first update with device objects.
  tlSkyDome();
  ~tlSkyDome() override;

  // The planets go with the device objects.
  bool ReleaseDeviceObjects() override;
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  // Takes a finished pass over, then moves the clock, the planets and the sun light on. False
  // without device objects, and when the colours could not be copied (tried again next frame).
  bool Update(qorScene* scene) override;
  // The primitives drawn; -1 without device objects.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  // --- The clock, in hours.
  float GetTime() const { return m_currentTime; }
  // The next pass's time, wrapped into [0, 24); starts a pass unless one runs. Hours that are
  // not finite are refused.
  void SetTime(float hours);
  float GetBaseTime() const { return m_baseTime; }
  float GetTimeSpeed() const { return m_timeSpeed; }
  uint32_t GetPassCount() const { return m_passCount; }
  // Milliseconds a worker pass is spread over.
  void SetPassBudget(int32_t milliseconds) { m_worker.SetBudget(milliseconds); }

  // --- The sun and its light.
  // Towards the sun, its y at least 0.1.
  Vec3 GetSunDirection() const;
  // Red, green, blue and luminance; black before the first device creation.
  D3DCOLORVALUE GetSunColor() const;
  const D3DLIGHT8& GetSunLight() const { return m_sunLight; }
  const D3DLIGHT8& GetPlanetLight() const { return m_planetLight; }
  // Sets the sun light, filtered by the level script, as device light 0: 1 when the pass takes
  // the sun, 0 when it does not.
  int32_t ApplySunLight(qorScene* scene, IDirect3DDevice8* device, bool underWater);
  void SetSunSize(float size);
  float GetSunSize() const;

  // --- Planets. Rates and the orbit angle in degrees; the texture is "Textures\Planets\<name>".
  void AddPlanet(qorScene* scene, const std::string& name, float size, float spinRate, float orbitAngle,
                 float orbitRate, const Vec3& axis);
  void ClearPlanets() { m_planets.clear(); }
  const std::vector<SkyPlanet>& GetPlanets() const { return m_planets; }

  // --- The dome's colours.
  // One pass now, on this thread.
  void ComputeColors() { m_worker.ComputeColors(); }
  const CSkyModel& GetSkyModel() const { return m_skyModel; }
  float GetExposure() const { return m_worker.GetExposure(); }
  // The dome's vertices: position and colour, 16 bytes each.
  IDirect3DVertexBuffer8* GetDomeBuffer() const { return m_vertexBuffer; }
  UINT GetDomeVertexCount() const { return m_vertexCount; }

 private:
  bool CreateDome(IDirect3DDevice8* device, qorScene* scene);
  bool HandOver();
  bool CopyColours();
  void SetInterval();
  void AdvanceClock();
  void AdvancePlanets(float dt);
  void UpdateSunLight(qorScene* scene);
  void SetPlanetStates(IDirect3DDevice8* device, bool overDome);
  int32_t DrawPlanets(IDirect3DDevice8* device, qorScene* scene, const Vec3& camera, bool overDome);
  void RestorePlanetStates(IDirect3DDevice8* device);
  int32_t DrawDome(IDirect3DDevice8* device);

  CSkyModel m_skyModel;
  std::unique_ptr<CStarDome> m_starDome;
  std::unique_ptr<CSun> m_sun;
  std::unique_ptr<CPlanetMesh> m_planetMesh;
  IDirect3DVertexBuffer8* m_vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* m_indexBuffer = nullptr;
  UINT m_vertexCount = 0;
  UINT m_primitiveCount = 0;
  std::unique_ptr<CTexture> m_terminator;

  CSkyWorker m_worker;
  uint32_t m_passCount = 0;
  float m_baseTime = 12.0f;
  float m_timeSpeed = kInitialTimeSpeed;
  float m_currentTime = 12.0f;
  // The sun's azimuth and zenith at the interval's start and end, and now.
  float m_startAzimuth = 0.0f, m_startZenith = 0.0f;
  float m_endAzimuth = 0.0f, m_endZenith = 0.0f;
  float m_azimuth = 0.0f, m_zenith = 0.0f;

  D3DLIGHT8 m_sunLight{};
  D3DLIGHT8 m_planetLight{};
  D3DMATERIAL8 m_material{};
  bool m_created = false;
  std::vector<SkyPlanet> m_planets;
};
