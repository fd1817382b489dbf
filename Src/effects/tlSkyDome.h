#pragma once
// The time-of-day sky the scene embeds. Until the dome, its worker and its daylight model join,
// it draws nothing and keeps the sun where its two sun angles start: straight overhead, white.
#include "core/CSceneObject.h"
#include "core/Vec3.h"
#include "platform/d3d8/d3d8.h"

class tlSkyDome : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  // Nothing drawn.
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return -1; }

  // The unit vector from the scene toward the sun.
  Vec3 GetSunDirection() const;
  D3DCOLORVALUE GetSunColor() const { return m_sunColour; }
  // Sets the sun as device light 0; 1 when it did, 0 when the pass wants no sun.
  int32_t ApplySunLight(qorScene* scene, IDirect3DDevice8* device, bool underWater);

 private:
  float m_sunAzimuth = 0.0f;
  float m_sunElevation = 1.5707964f;
  D3DCOLORVALUE m_sunColour{1.0f, 1.0f, 1.0f, 1.0f};
};
