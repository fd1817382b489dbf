#include "effects/tlSkyDome.h"

#include <cmath>
#include <string>

#include "core/CLevel.h"
#include "script/CScriptSystem.h"
#include "core/qorScene.h"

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
