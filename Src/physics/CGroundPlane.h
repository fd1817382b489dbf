#pragma once
// Flat ground for levels built in code, which the game's levels never are: set as a level's
// terrain, it hands every body the plane y = height, as a terrain collider would, and joins the
// contacts to the static world.
#include "core/CSceneObject.h"

class CGroundPlane : public CSceneObject {
 public:
  explicit CGroundPlane(CLevel* level, float height = 0.0f) : m_level(level), m_height(height) {}
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
  // The number of contacts made.
  int32_t CollideBody(qorScene* scene, CRigidBody* body) override;

 private:
  CLevel* m_level;
  float m_height;
};
