#pragma once
// The water of a level: every level has one. Until the ocean joins, its surface stands at the
// level it was given, it draws nothing and its off-screen pass renders nothing.
#include "core/CSceneObject.h"
#include "core/Vec3.h"

class qorWater : public CSceneObject {
 public:
  // The level loader passes 0 and 1.
  qorWater(int32_t, int32_t) {}

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  // Marks the water as seen by the frame and notes whether the camera is below it; nothing drawn.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  // Drawn only while the camera is under water in the normal pass.
  virtual int32_t RenderGodRays(IDirect3DDevice8*, qorScene*) { return -1; }
  // The reflection or refraction image of the scene, alternating frame by frame.
  int32_t RenderOffscreenPass(IDirect3DDevice8*, qorScene*) { return -1; }

  void SetLevel(float height) { m_level = height; }
  // The wave height at (x, 0, z).
  float GetHeight(const Vec3&) const { return m_level; }
  // Set while the camera is below the surface.
  bool IsUnderWater() const { return m_underWater != 0; }

 private:
  float m_level = 0.0f;
  uint8_t m_underWater = 0;
};
