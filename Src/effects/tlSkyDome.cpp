#include "effects/tlSkyDome.h"

#include <cmath>
#include <string>

#include "core/CLevel.h"
#include "script/CScriptSystem.h"
#include "core/qorScene.h"
#include "platform/crt/Rand.h"

namespace {
constexpr float kPi = 3.1415927f;

// Degrees reduced into [0, 360), as radians.
float WrappedRadians(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped * kPi / 180.0f;
}
}  // namespace

Vec3 tlSkyDome::GetSunDirection() const {
  float flat = std::cos(m_sunElevation);
  return Vec3(flat * std::cos(m_sunAzimuth), std::sin(m_sunElevation), flat * std::sin(m_sunAzimuth));
}

int32_t tlSkyDome::ApplySunLight(qorScene* scene, IDirect3DDevice8* device, bool underWater) {
  if (!scene->GetLevel()) return 0;
  if (scene->IsRefractionPass() && !underWater) return 0;
  if (scene->IsMirroredPass() && underWater) return 0;
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = m_sunColour;
  // The level's script may tint the sun, above and below the water.
  std::string filter = "_" + scene->GetLevel()->GetBaseName() + "_FilterLight";
  float tinted[3];
  if (scene->GetScriptSystem()->CallEvent(filter.c_str(), {underWater ? 1 : 0, light.Diffuse.r, light.Diffuse.g,
                                                           light.Diffuse.b},
                                          tinted)) {
    light.Diffuse.r = tinted[0];
    light.Diffuse.g = tinted[1];
    light.Diffuse.b = tinted[2];
  }
  Vec3 toScene = -GetSunDirection();
  light.Direction = {toScene.x, toScene.y, toScene.z};
  device->SetLight(0, &light);
  return 1;
}

void tlSkyDome::SetTime(float hours) {
  if (!std::isfinite(hours)) return;
  m_baseTime = std::fmod(hours, 24.0f);
  if (m_baseTime < 0.0f) m_baseTime += 24.0f;
  // A hair below 0 comes back as 24 in single precision.
  if (m_baseTime >= 24.0f) m_baseTime = 0.0f;
  m_currentTime = m_baseTime;
}

void tlSkyDome::AddPlanet(qorScene* scene, const std::string& name, float size, float spinRate, float orbitAngle,
                          float orbitRate, const Vec3& axis) {
  SkyPlanet planet;
  planet.name = "Planets\\" + name;
  scene->LoadTexture("Textures\\", planet.name, -1);
  planet.texture = scene->FindTexture(planet.name);
  planet.size = size;
  planet.spinAngle = static_cast<float>(crt::rand()) * kPi / crt::kRandMax;
  planet.spinRate = WrappedRadians(spinRate);
  planet.orbitAngle = WrappedRadians(orbitAngle);
  planet.orbitRate = orbitRate;
  planet.axis = axis.Normalized();
  m_planets.push_back(planet);
}
