#pragma once
// A flock of scripted model objects (birds, bats, fish) steered around the camera: each member
// wanders toward a target of its own, is drawn toward the others and lines up with their
// headings, turns with a smoothed yaw rate, climbs and dives, wraps around the camera in a
// 5000-unit square and is pushed out of the static scenery. The flock only writes the members'
// local matrices; they draw themselves. A script adds a member with the text command
// "Add <function>", the function giving the member's handle.
#include <cstdint>
#include <vector>

#include "core/CSceneObject.h"
#include "core/Vec3.h"

class CTemplateObject;

struct CFlockMember {
  float pitch = 0.0f;  // -0.8 to 0.8
  float yaw = 0.0f;
  float yawRate = 0.0f;
  Vec3 target;
  float targetWeight = 0.0f;  // 0.7 to 1 from the first retarget
  float retargetTimer = 0.0f;
  Vec3 alignment;
  Vec3 attraction;
  int32_t neighbours = 0;
  Vec3 scale;
  Vec3 position;
  Vec3 direction;
  float speed = 0.1f;
  // The member belongs to its level, which may delete it: it is reached through its handle.
  double object = 0.0;
};

class CFlock : public CSceneObject {
 public:
  // Every update weighs each pair of members: the work grows with the square of the count.
  static constexpr int kMaxMembers = 64;

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene* scene) override;
  // The members draw themselves.
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
  // "Add <function>" as a whole line, the first word in any case.
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;

  // False, adding nothing, once the flock is full (logged).
  bool AddMember(qorScene* scene, CTemplateObject* object);
  const std::vector<CFlockMember>& GetMembers() const { return m_members; }

 private:
  // Members whose objects are gone, or no longer template objects, are let go.
  void ForgetLostMembers();
  void WeighPairs();
  void Steer(CFlockMember& member, float dt);
  static void Retarget(CFlockMember& member);
  void Fly(qorScene* scene, CFlockMember& member, const Vec3& camera, float dt);

  std::vector<CFlockMember> m_members;
};
