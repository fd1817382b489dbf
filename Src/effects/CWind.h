#pragma once
// The wind of a level: now and then it drops a short-lived whirlwind ahead of the camera or a
// gust that blows toward it into the scene's wind field. Every level owns one; the console
// word "twu" switches it off and on.
#include "core/CSceneObject.h"
#include "core/Vec3.h"

class CWind : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  // One update in 200 on average spawns a vortex or a gust.
  bool Update(qorScene* scene) override;
  // Draws nothing: 1 while on, 0 while off.
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return m_on ? 1 : 0; }
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;

  bool IsOn() const { return m_on; }

 private:
  // Within 100 of the ground below the point, or of the camera's height where there is none.
  static float SpawnHeight(qorScene* scene, const Vec3& point, float cameraHeight);
  static void SpawnVortex(qorScene* scene, const Vec3& camera, const Vec3& forward);
  static void SpawnGust(qorScene* scene, const Vec3& origin, const Vec3& direction);

  bool m_on = true;
};

// Gives the level its wind, queued as an object the level owns.
bool AddWindToLevel(qorScene* scene, CLevel* level);
