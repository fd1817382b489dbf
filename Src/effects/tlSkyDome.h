#pragma once
// The time-of-day sky the scene embeds. Until the dome, its worker and its daylight model join,
// it draws nothing, keeps the sun where its two sun angles start (straight overhead, white) and
// its clock stands at the time last set.
#include <string>
#include <vector>

#include "core/CSceneObject.h"
#include "core/Vec3.h"
#include "platform/d3d8/d3d8.h"

class CTexture;

// A textured sphere that orbits the sky on the great circle perpendicular to its axis.
struct SkyPlanet {
  std::string name;              // "Planets\" and the script's name
  CTexture* texture = nullptr;   // the scene's, not owned
  float size = 0.0f;             // scale of the radius-20 sphere
  float spinAngle = 0.0f;        // radians
  float spinRate = 0.0f;         // radians per second
  float orbitAngle = 0.0f;       // radians
  float orbitRate = 0.0f;        // as the script gave it
  Vec3 axis;                     // unit length
};

class tlSkyDome : public CSceneObject {
 public:
  // The planets go with the device objects.
  bool ReleaseDeviceObjects() override {
    ClearPlanets();
    return true;
  }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  // Nothing drawn.
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return -1; }

  // The unit vector from the scene toward the sun.
  Vec3 GetSunDirection() const;
  D3DCOLORVALUE GetSunColor() const { return m_sunColour; }
  // Sets the sun as device light 0; 1 when it did, 0 when the pass wants no sun.
  int32_t ApplySunLight(qorScene* scene, IDirect3DDevice8* device, bool underWater);

  // The clock in hours, wrapped into [0, 24).
  void SetTime(float hours);
  float GetTime() const { return m_currentTime; }
  void SetSunSize(float size) { m_sunSize = size; }
  float GetSunSize() const { return m_sunSize; }
  // Rates and the orbit angle in degrees; the texture comes from "Textures\Planets\<name>".
  void AddPlanet(qorScene* scene, const std::string& name, float size, float spinRate, float orbitAngle,
                 float orbitRate, const Vec3& axis);
  void ClearPlanets() { m_planets.clear(); }
  const std::vector<SkyPlanet>& GetPlanets() const { return m_planets; }

 private:
  float m_sunAzimuth = 0.0f;
  float m_sunElevation = 1.5707964f;
  D3DCOLORVALUE m_sunColour{1.0f, 1.0f, 1.0f, 1.0f};
  float m_baseTime = 12.0f;
  float m_currentTime = 12.0f;
  float m_sunSize = 100.0f;
  std::vector<SkyPlanet> m_planets;
};
