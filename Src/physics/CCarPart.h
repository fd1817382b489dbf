#pragma once
// A visible piece of a car: the body itself, a door, the hood, the boot, a pop-up light cover
// or a wheel. It draws light flares at its model's light helpers, runs up to two exhausts,
// swings on its hinge while its car carries it, and flies as debris once its car explodes.
#include <memory>

#include "core/Matrix4.h"
#include "core/ObjectHandle.h"
#include "core/Quaternion.h"
#include "physics/CPhysicsObject.h"
#include "physics/CarPartState.h"

class CParticleSource;

class CCarPart : public CPhysicsObject {
 public:
  enum : int32_t { kWheel = 0, kBody = 1, kHood = 2, kBoot = 3, kLeftDoor = 4, kRightDoor = 5 };
  static constexpr int kMaxExhausts = 2;

  CCarPart();
  ~CCarPart() override;

  // The helpers, then the physics object's steps.
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // A swinging hinged part that is not a light cover counts in its car's compound box.
  bool IsCollidable() const override { return m_collidableNow && collidableWhenSwinging; }

  // The hinge step of one frame; only a part carried by a car whose own body rests swings.
  void UpdateHinge(qorScene* scene);
  const CParticleSource* GetExhaust(int index) const { return m_exhausts[index].get(); }

  int32_t partKind = kWheel;
  Vec3 exhaustPositions[kMaxExhausts];
  float debrisTime = 0.0f;
  float carSpeed = 0.0f;
  bool collidableWhenSwinging = true;
  Vec3 debrisVelocity;  // engine units a frame
  Quaternion debrisOrientation;
  ObjectLink savedParent;  // reads as null once that parent is gone
  Matrix4 savedLocal;
  CarPartState partState;

 private:
  void ReadHelpers(qorScene* scene, CLevel* level);
  void AddExhaust(qorScene* scene, CLevel* level, const Vec3& position);
  void UpdateExhausts(qorScene* scene);
  Matrix4 HingeMatrix() const;
  void StepHinge(qorScene* scene);
  void DriveHinge();
  void DrawFlares(qorScene* scene);

  std::unique_ptr<CParticleSource> m_exhausts[kMaxExhausts];
  bool m_collidableNow = false;
};
