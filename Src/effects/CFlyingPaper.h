#pragma once
// One piece of litter, a sheet of paper or a leaf: put on the ground ahead of the camera, pushed
// by gravity, drag and the wind field, bumped off the static scenery, spinning as it slides, and
// drawn as its kind's decal on the ground under it. Its emitter moves it; it is no level object.
#include <cstdint>

#include "core/CSceneObject.h"
#include "core/Vec3.h"

class CDecalShadow;

class CFlyingPaper : public CSceneObject {
 public:
  // The decal is the emitter's, shared by every piece of the kind.
  explicit CFlyingPaper(CDecalShadow* decal) : m_decal(decal) {}

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  // The decal under a piece on the ground, rebuilt on the ground it lies on. 1.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  // To be put on the ground below the point at the next move.
  void Place(const Vec3& position);
  // Out of play, at rest.
  void Reset();
  // One update of a piece in play; the camera position decides when it is too far away.
  void Move(qorScene* scene, const Vec3& camera);

  bool IsActive() const { return m_active; }
  bool IsPlacing() const { return m_placing; }
  const Vec3& GetPosition() const { return m_position; }
  const Vec3& GetVelocity() const { return m_velocity; }
  const Vec3& GetStep() const { return m_step; }
  const float* GetResponse() const { return m_response; }
  int32_t GetSpinSign() const { return m_spinSign; }
  float GetSpinAngle() const { return m_spinAngle; }
  int32_t GetFarCountdown() const { return m_farCountdown; }
  CDecalShadow* GetDecal() const { return m_decal; }

 private:
  // The ground within 1500 below, or a reset when there is none.
  void PutOnGround(qorScene* scene);
  void Accelerate(qorScene* scene, float t);
  void Spin();
  void PushOutOfScenery(qorScene* scene, const Vec3& previous);
  void CountFarUpdates(const Vec3& camera);

  bool m_active = false;
  bool m_placing = false;
  Vec3 m_position;
  Vec3 m_velocity;
  Vec3 m_step;
  float m_response[3] = {1.0f, 1.0f, 1.0f};
  int32_t m_spinSign = 1;
  float m_spinRate = 0.0f;
  float m_spinAngle = 0.0f;
  float m_lastFrameTime = 0.0f;
  int32_t m_farCountdown = -1;
  CDecalShadow* m_decal;
};
