#pragma once
// The scripted pedestrian: an animated model on one sphere body that stands, walks, runs, steps
// aside, jumps, talks, attacks, falls and dies, and sits in a car as driver or passenger. Scripts
// steer it with text lines and records; its own decisions are Think's (CCharacterThink.cpp).
#include <cstdint>
#include <string>

#include "core/Matrix4.h"
#include "core/ObjectHandle.h"
#include "core/Vec3.h"
#include "physics/CCharacterAnimSet.h"
#include "physics/CPhysicsObject.h"

class CCar;
class CCarPart;
class CJunction;
class CRoadNetwork;
class CRoadSegment;
class CTexture;
struct CommandRecord;

class CCharacter : public CPhysicsObject {
 public:
  // The attitudes towards the player.
  static constexpr float kNeutral = 0.0f, kHate = -20.0f, kAfraid = -101.0f;
  enum : int32_t { kSeatDriver = 0, kSeatPassenger = 1 };
  enum State : int32_t {
    kStand = 0, kWalk = 1, kWalkBack = 2, kRun = 3, kRunBack = 4, kStepLeft = 5, kStepRight = 6, kJumpStart = 7,
    kJumpHigh = 8, kLand = 9, kInAir = 10, kTalk = 11, kAttack = 12, kAttackClose = 13, kFallBack = 14,
    kFallFront = 15, kDodgeLeft = 16, kDodgeRight = 17, kWaiter = 18, kScripted = 19
  };

  CCharacter();
  ~CCharacter() override;

  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;
  CCharacter* AsCharacter() override { return this; }
  const Matrix4& GetDrawMatrix() override;
  bool CreateBodies(qorScene* scene, CLevel* level) override;

  void SetState(int32_t newState);
  void Think(qorScene* scene);
  void UpdatePose();
  // 1 when the hit counted.
  int32_t Damage(qorScene* scene, float amount, const Vec3& position, CSceneObject* attacker);
  bool IsIdleWalk() const { return idleWalk; }
  // Hate is the band of attitudes from -100 to -1: fear lies below it.
  bool Hates() const { return attitude >= -100.0f && attitude <= -1.0f; }
  void AllocateShadow(qorScene* scene);
  void RegisterShadowCaster(qorScene* scene);
  void OnAnimationEnd();
  // False, changing nothing, when that seat of the car is taken.
  bool EnterVehicle(qorScene* scene, CCar* car, CRoadNetwork* network, int32_t seat);
  // True when the character got out this frame.
  bool LeaveVehicle(qorScene* scene);
  void MoveBody(qorScene* scene);
  // What the prefix's "_BeginDialog" function returns; -1 without a player.
  float BeginDialog(qorScene* scene);
  int32_t Stop() {
    SetState(kStand);
    return -1;
  }
  // Sets the target heading; the heading turns towards it at the turn rate.
  void FaceTowards(const Vec3& point, bool toward) override;
  void Spawn(qorScene* scene, const Vec3& point, float angle);

  // The car it sits in; null when it sits in none or the car is gone.
  CCar* GetVehicle() const;
  bool IsSeated() const { return GetVehicle() != nullptr; }
  CRigidBody* GetBody() const { return GetBodies().empty() ? nullptr : GetBodies().front(); }
  // Horizontal position of the body (or of the seat).
  Vec3 GetPosition();
  int32_t GetState() const { return state; }
  const CharacterAnimSlot& Slot() const { return animSet.slots[slot]; }
  // The player of the game object; null without one or when it is this character.
  CCharacter* GetPlayer(qorScene* scene) const;
  // Null without one or once it is gone; its segments live as long as it does.
  CRoadNetwork* GetRoadNetwork() const;
  void SetRoadNetwork(CRoadNetwork* network);

  // --- The character's state, which Think and the traffic read and write.
  CCharacterAnimSet animSet;
  int32_t state = kStand;
  int32_t slot = 0;
  float animTime = 0.0f, previousTime = 0.0f;
  float animSpeed = 30.0f;
  bool mirror = false;
  bool animEnded = false;
  float heading = 0.0f, targetHeading = 0.0f;
  float turnRate = 0.10471976f;
  float verticalOffset = 40.0f;
  float scale = 1.0f, seatScale = 1.0f;
  float movementScale = 1.0f;
  float speedScale = 1.5f;
  float attackRange = 500.0f, attackRangeReset = 500.0f;
  float closeAttackRange = 100.0f, closeAttackRangeReset = 100.0f;
  float damage = 0.0f;
  float courage = 0.0f;
  float attitude = kNeutral, savedAttitude = kNeutral;
  bool checkFelony = true;
  bool idleWalk = true;
  bool autoOutOfCar = true;
  bool attackReady = true;
  bool retreating = false;
  int32_t aiMode = 4;
  float aiTimer = 0.0f;
  int32_t autoAppear = 0;
  Vec3 targetPoint, walkTarget;
  bool walkingToTarget = false, running = false, wandering = false;
  float wanderTimer = 0.0f, contactTimer = 0.0f;
  int32_t seat = kSeatDriver;
  bool leaveRequest = false, closeDoorAfterLeaving = false;
  float leaveTimer = 0.0f;
  CRoadSegment* currentSegment = nullptr;
  CRoadSegment* nextSegment = nullptr;
  int32_t nextLane = 0;
  CRoadSegment* targetSegment = nullptr;
  int32_t laneIndex = 0;
  float laneDirection = 1.0f;
  float blockedTimer = 0.0f, fareTimer = 0.0f;
  bool noRotation = false;
  CTexture* blobShadow = nullptr;
  int32_t shadowSlot = -1;
  bool onGround = true;

 private:
  bool OnText(qorScene* scene, const char* line);
  bool OnRecord(qorScene* scene, CommandRecord& record);
  void MoveTo(qorScene* scene, const Vec3& point, bool run);
  void PlayScripted(const char* name, bool loop, float yaw, float rate, float offset);
  void AdvanceAnimation(float dt);
  void ApplyStateForces(qorScene* scene, const Vec3& forward, const Vec3& side, bool& damp);
  void UpdateSeated(qorScene* scene);
  void CloseDoorLater(qorScene* scene);
  void SetupFromModel();
  void DrawBlobShadow(qorScene* scene);

  // Think's steps.
  void WalkToTarget(qorScene* scene);
  void React(qorScene* scene, CCharacter* player);
  void ReactWith(qorScene* scene, bool setAttackRange);
  void StartWandering();
  void Wander(qorScene* scene, CCharacter* player);
  void Hate(qorScene* scene, CCharacter* player);
  void Afraid(CCharacter* player);
  void DriveOnNetwork(qorScene* scene, CCharacter* player);
  bool PlanNextSegment(const CJunction& ahead);
  float DistanceTo(CTemplateObject* other);

  ObjectLink m_vehicle;
  ObjectLink m_roadNetwork;
  ObjectLink m_doorToClose;
  float m_doorCloseTimer = -1.0f;
  Matrix4 m_poseMatrix;
};

// The model factory's callback: a new object, or null when memory runs out.
CSceneObject* CreateCharacter();
