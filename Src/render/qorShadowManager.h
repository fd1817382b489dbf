#pragma once
// Dynamic shadows of moving objects, made anew with every creation of the scene's device objects.
// Until the shadow passes join, it keeps the light it is given, hands out no shadow and draws
// nothing.
#include <cstdint>

#include "core/CSceneObject.h"
#include "core/Vec3.h"

class qorShadowManager : public CSceneObject {
 public:
  qorShadowManager(uint32_t decalSlots, uint32_t projectedSlots)
      : m_decalSlots(decalSlots), m_projectedSlots(projectedSlots) {}

  bool ReleaseDeviceObjects() override { return true; }
  // False without a current level.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool Update(qorScene*) override { return true; }
  // The shadow textures of the frame; the primitive count.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // Shows the frame's shadows on the level, after its objects and flowers.
  void ApplyShadows(IDirect3DDevice8*, qorScene*) {}

  // -1: no shadow slots are handed out yet.
  int32_t AllocateShadow() { return -1; }
  void SetLightDirection(const Vec3& direction) { m_lightDirection = direction.Normalized(); }
  // The fourth value is the shadow intensity.
  void SetLightColor(float r, float g, float b, float a);
  const Vec3& GetLightDirection() const { return m_lightDirection; }
  const float* GetLightColor() const { return m_lightColor; }
  // Closes the allocation of shadows.
  void LogStatus(qorScene*) {}

 private:
  uint32_t m_decalSlots;
  uint32_t m_projectedSlots;
  Vec3 m_lightDirection;
  float m_lightColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
