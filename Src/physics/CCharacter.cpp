/*
 * Drives a walking, seated or fallen character from a single state number. SetState picks the
 * animation slot, its speed and mirroring; AdvanceAnimation moves the time; ApplyStateForces turns
 * state and frame into pushes on the body; and UpdatePose builds the matrix used for drawing.
 * Update must keep that order, since the forces read the frame just reached and the pose uses the
 * new heading. A character with a parent is placed by the parent's matrix instead, and one in a
 * vehicle skips this chain.
 */
#include "physics/CCharacter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/EngineSettings.h"
#include "core/HitInfo.h"
#include "core/MathHelpers.h"
#include "core/qorScene.h"
#include "physics/CCar.h"
#include "physics/CRigidBody.h"
#include "platform/crt/CrtString.h"
#include "platform/crt/Rand.h"
#include "render/CPMTemplate.h"
#include "render/qorShadowManager.h"
#include "script/CScriptSystem.h"

namespace {

// Engine units to physics units: 250 becomes 2.5.
constexpr float kToPhysics = 0.01f;
// The body's mass; the forces of the states are tuned to it.
constexpr float kBodyMass = 1.0f;

// Brings an angle into 0 to 2 pi. fmod keeps the sign, so -0.5 stays -0.5 and needs a full turn
// added, giving about 5.78.
float wrapAngle(float a) {
  a = std::fmod(a, kTwoPi);
  return a < 0.0f ? a + kTwoPi : a;
}

struct ModelLook {
  const char* model;
  float scale;
  const char* sex;
};

// Matched against the whole model name in any letter case. A model not listed stays male at scale
// 1.
const ModelLook kLooks[] = {
    {"models\\cop", 1.15f, "male"},        {"models\\bom1", 1.15f, "male"},   {"models\\bom2", 1.15f, "male"},
    {"models\\bom3", 1.15f, "male"},       {"models\\owner", 1.15f, "male"},  {"models\\worker", 1.07f, "male"},
    {"models\\chboy", 1.2f, "male"},       {"models\\oldsaler", 1.2f, "male"}, {"models\\rush", 1.2f, "male"},
    {"models\\skatesaler", 1.12f, "male"}, {"models\\medic", 0.55f, "male"},  {"models\\clown", 0.6f, "male"},
    {"models\\chgirl", 1.2f, "female"},    {"models\\girl1", 1.2f, "female"}, {"models\\girl2", 1.2f, "female"},
    {"cat", 1.0f, "animal"},               {"dog", 1.0f, "animal"},
};

}  // namespace

CCharacter::CCharacter() {
  SetKind(kKindCharacter);
  SetNumber("felony", 0.0f);
}

CCharacter::~CCharacter() = default;

CCar* CCharacter::GetVehicle() const {
  CSceneObject* car = m_vehicle.Get();
  return car ? car->AsCar() : nullptr;
}

// Gives null when this character is itself the player, so callers never deal with themselves.
CCharacter* CCharacter::GetPlayer(qorScene* scene) const {
  CGameplay* game = scene ? scene->GetGame() : nullptr;
  CSceneObject* player = game ? game->GetPlayer() : nullptr;
  CCharacter* character = player ? player->AsCharacter() : nullptr;
  return character == this ? nullptr : character;
}

Vec3 CCharacter::GetPosition() {
  // The body counts only without a parent; a seated character's place comes from its parent's
  // matrix.
  if (CRigidBody* body = GetBody(); body && !GetParent()) return body->GetTransform().GetTranslation();
  return GetWorldMatrix().GetTranslation();
}

void CCharacter::SetupFromModel() {
  const std::string name = GetTemplate() ? GetTemplate()->GetModelName() : std::string();
  SetString("sex", "male");
  scale = 1.0f;
  for (const ModelLook& look : kLooks) {
    if (crt::stricmp(name.c_str(), look.model) != 0) continue;
    scale = look.scale;
    SetString("sex", look.sex);
  }
  // The seated scale equals the standing one except for the worker, who stands at 1.07 and sits at
  // 0.9.
  seatScale = crt::stricmp(name.c_str(), "models\\worker") == 0 ? 0.9f : scale;
  for (const char* bom : {"models\\bom1", "models\\bom2", "models\\bom3"}) {
    if (crt::stricmp(name.c_str(), bom) == 0) closeAttackRange = closeAttackRangeReset = 0.5f;
  }
}

bool CCharacter::InitialUpdate(qorScene* scene, CLevel* level) {
  // The scale and the animation slots must be set before UpdatePose reads them.
  SetupFromModel();
  CPMTemplate* model = GetTemplate();
  animSet.Build(model, model ? model->GetModelName() : std::string());
  UpdatePose();
  CPhysicsObject::InitialUpdate(scene, level);
  if (CScriptSystem* host = scene ? scene->GetScriptSystem() : nullptr)
    host->CallEvent("character_InitialUpdate", {ObjectToHandle(this), model ? model->GetModelName().c_str() : ""});
  if (model) model->SetUseStaticBuffers(false);
  // The flat blob is loaded only when the setting allows no decaled shadows; otherwise blobShadow
  // is not set here and Render tests it.
  if (scene && ReadSetting(*scene, setting::kMaxDecaledShadows) == 0) {
    scene->LoadTexture(".\\Textures\\", "Shadow\\character", -1);
    blobShadow = scene->FindTexture("Shadow\\character");
  }
  return true;
}

bool CCharacter::CreateBodies(qorScene*, CLevel* level) {
  auto* body = new CRigidBody(level, verticalOffset, GetWorldMatrix(), kBodyMass);
  // The sphere's own friction holds a walking character in place: its walk is damped instead.
  body->friction = 0.0f;
  AdoptBody(body);
  return true;
}

bool CCharacter::CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) {
  bool made = CPhysicsObject::CreateDeviceObjects(device, scene);
  AllocateShadow(scene);
  return made;
}

// Enters a state and restarts its animation. Asking for the current state changes nothing, so
// callers may repeat a request every frame without rewinding it.
void CCharacter::SetState(int32_t newState) {
  if (newState == state) return;
  // OnAnimationEnd asks for kStand after each walk cycle; refusing it here keeps a character
  // walking until its goal or its wandering ends.
  if (newState == kStand && (walkingToTarget || wandering)) return;
  if (GetParent() && (newState == kWalk || newState == kRun)) newState = kStand;
  // Tested again because the line above may have changed the request: a seated character already
  // standing would otherwise restart its idle on every walk request.
  if (newState == state) return;
  state = newState;
  mirror = false;
  animSpeed = 30.0f;
  using Set = CCharacterAnimSet;
  // Indexed by state, so the entries must follow the order of the state numbers, and a new state
  // needs a new entry.
  static const int kSlotOfState[20] = {Set::kIdle,      Set::kWalk,       Set::kWalkBack,  Set::kRun,
                                       Set::kRunBack,   Set::kStepLeft,   Set::kStepRight, Set::kJump,
                                       Set::kJump,      Set::kJumpA,      Set::kJumpB,     Set::kTalk,
                                       Set::kAttack,    Set::kAttackClose, Set::kFallBack, Set::kFallFront,
                                       Set::kJumpSideA, Set::kJumpSideB,  Set::kWaiterA,   Set::kScripted};
  // A state outside the table keeps the slot and time of the one before.
  if (state < 0 || state > kScripted) return;
  slot = kSlotOfState[state];
  switch (state) {
    case kRun:
      // A model without a run of its own plays the walk at double speed.
      if (animSet.runUsesWalk) animSpeed = 60.0f;
      break;
    case kStepLeft:
      mirror = true;
      break;
    case kDodgeRight:
      mirror = true;
      animSpeed = 15.0f;
      break;
    case kTalk:
      wandering = false;
      break;
    case kDodgeLeft:
      animSpeed = 15.0f;
      break;
    case kWaiter: {
      bool a = animSet.slots[Set::kWaiterA].animation >= 0, b = animSet.slots[Set::kWaiterB].animation >= 0;
      // With both animations one is drawn at random, with one it is used. With neither, kWaiterB
      // is chosen and AdvanceAnimation holds it at frame 0.
      slot = a && b ? (crt::rand() % 2 ? Set::kWaiterB : Set::kWaiterA) : a ? Set::kWaiterA : Set::kWaiterB;
      break;
    }
    default:
      break;
  }
  animTime = Slot().startFrame;
  previousTime = -1.0f;
  animEnded = false;
}

// Chooses what follows a finished animation. Jumps go on to kInAir, which ends on touching ground
// in ApplyStateForces and not here, and a fallen character gets up only while it has health.
void CCharacter::OnAnimationEnd() {
  switch (state) {
    case kJumpStart:
    case kJumpHigh:
      SetState(kInAir);
      break;
    case kFallBack:
    case kFallFront:
      if (GetHealth() > 0.0f) SetState(kStand);
      break;
    default:
      // The range relies on the walk, run and step states being numbered without a gap.
      if ((state >= kWalk && state <= kStepRight) || state == kLand || state == kDodgeLeft || state == kDodgeRight)
        SetState(kStand);
      break;
  }
}

void CCharacter::AdvanceAnimation(float dt) {
  previousTime = animTime;
  animEnded = false;
  const CharacterAnimSlot& s = Slot();
  // A slot the model has no animation for holds its first frame and never ends.
  if (s.animation < 0 || s.frameCount <= 0) {
    animTime = 0.0f;
    return;
  }
  const float last = static_cast<float>(s.frameCount - 1);
  animTime += dt * animSpeed;
  // With 20 frames at speed 30, a step of 0.05 from 18.9 reaches 20.4: a looping slot restarts at
  // startFrame and drops the overshoot, any other holds frame 19. The next branch does the reverse
  // for negative speeds.
  if (animSpeed >= 0.0f && animTime >= static_cast<float>(s.frameCount)) {
    animEnded = true;
    animTime = s.loop ? s.startFrame : last;
  } else if (animSpeed < 0.0f && animTime < s.startFrame) {
    animEnded = true;
    animTime = s.loop ? last : s.startFrame;
  }
}

bool CCharacter::Update(qorScene* scene) {
  const float dt = scene->GetDT();
  // Runs before the early returns, so the door closes even if the character is seated or dead by
  // then.
  CloseDoorLater(scene);
  if (CRigidBody* body = GetBody()) {
    onGround = body->onGround;
    // Cleared after reading, so contact has to be reported anew before each Update; otherwise the
    // character would stay grounded in mid-air.
    body->onGround = false;
  }
  if (GetVehicle()) {
    LeaveVehicle(scene);
    if (aiMode == 4 && !leaveRequest) Think(scene);
    return CTemplateObject::Update(scene);
  }
  if (GetHealth() > 0.0f && !GetParent()) scene->GetSensor()->Register(this, false);
  if (GetHealth() <= 0.0f) {
    // The body rests where it fell; the fall plays out to the frame it lies on.
    DisableBodies();
    AdvanceAnimation(dt);
    UpdatePose();
    return CTemplateObject::Update(scene);
  }
  // Comes before Think and MoveBody: the forces look at the new frame, and a state chosen by Think
  // clears animEnded, so the old animation's end cannot cut it short.
  AdvanceAnimation(dt);
  if (aiMode == 4) Think(scene);
  MoveBody(scene);
  if (GetParent()) {
    UpdateSeated(scene);
    return CTemplateObject::Update(scene);
  }
  UpdatePose();
  RegisterShadowCaster(scene);
  if (animEnded) OnAnimationEnd();
  return CPhysicsObject::Update(scene);
}

// Rebuilds turn and scale in the parent's frame and keeps the seat position already in the local
// matrix. The heading is relative to the parent here, as FaceTowards measures it.
void CCharacter::UpdateSeated(qorScene*) {
  if (animEnded) OnAnimationEnd();
  SetAnimation(Slot().animation);
  SetFrame(std::floor(animTime));
  Matrix4 local;
  local.Scaling(mirror ? -seatScale : seatScale, seatScale, seatScale);
  Matrix4 turn;
  turn.RotationY(Slot().yawOffset + heading);
  local *= turn;
  local.SetTranslation(GetLocalMatrix().GetTranslation());
  SetLocalMatrix(local);
}

// Turns towards targetHeading by at most turnRate a call, then pushes and damps the body. A
// turnRate of pi or more turns at once.
void CCharacter::MoveBody(qorScene* scene) {
  if (turnRate >= kPi) {
    heading = targetHeading;
  } else {
    float diff = targetHeading - heading;
    if (std::fabs(diff) > turnRate) {
      // The short way round crosses 0 when the difference is half a turn or more.
      float step = (std::fabs(diff) >= kPi ? -1.0f : 1.0f) * (diff > 0.0f ? turnRate : -turnRate);
      // From 0.2 to 6.0 the difference is 5.8, more than pi, so the step goes down through 0 and
      // the real distance is 2 pi - 5.8, about 0.48.
      float distance = std::fabs(diff) >= kPi ? kTwoPi - std::fabs(diff) : std::fabs(diff);
      heading = distance <= turnRate ? targetHeading : heading + step;
    }
  }
  heading = wrapAngle(heading);
  CRigidBody* body = GetBody();
  // The heading still turns for a seated character, but forces are for a free body only.
  if (GetParent() || !body) return;
  // Sways the direction of the push by up to 0.1 radians either way; the heading itself is
  // untouched.
  const float a = heading + 0.1f * std::sin(6.0f * scene->GetTime());
  const Vec3 forward(std::sin(a), 0.0f, std::cos(a));
  const Vec3 side(std::sin(a + kPi / 2), 0.0f, std::cos(a + kPi / 2));
  bool damp = true;
  ApplyStateForces(scene, forward, side, damp);
  if (!damp) return;
  Vec3 v = body->GetLinearVelocity();
  // A step of 0.02 keeps half the sideways speed and 0.04 or more keeps none; the floor of 0 stops
  // long frames from reversing it. Vertical speed is left alone so that falls and jumps are not
  // braked.
  const float keep = std::max(0.0f, 1.0f - 25.0f * scene->GetDT());
  if (body->body) dBodySetLinearVel(body->body, v.x * keep, v.y, v.z * keep);
}

// Pushes the body as the state and frame demand. The damp flag goes back to MoveBody: false lets
// the body keep its speed for this frame.
void CCharacter::ApplyStateForces(qorScene*, const Vec3& forward, const Vec3& side, bool& damp) {
  auto push = [&](const Vec3& force) { AddForce(force * movementScale); };
  const float frame = animTime;
  if (onGround) {
    switch (state) {
      case kWalk: push(forward * 25.0f); break;
      case kWalkBack: push(forward * -40.0f); break;
      case kRun: push(forward * 60.0f); break;
      case kRunBack: push(forward * -60.0f); break;
      case kStepLeft: push(side * -30.0f); break;
      case kStepRight: push(side * 30.0f); break;
      case kJumpStart:
      case kJumpHigh:
        // Pushes on each update whose frame lies from 5 up to 6, so the total lift depends on how
        // many updates fall in that span.
        if (static_cast<int>(frame) == 5) {
          push(Vec3(0.0f, 100.0f, 0.0f));
          if (state == kJumpHigh) damp = false;
        }
        break;
      case kInAir:
        // The first ground contact ends the flight, and the landing frame keeps its speed
        // undamped.
        SetState(kLand);
        damp = false;
        return;
      default: break;
    }
  }
  switch (state) {
    case kFallBack:
    case kFallFront:
      // Fires once, on the update that crosses one frame past the start. Damage has turned the
      // character so that either push leads away from the blow, and damping waits until the hold
      // frame to let the body slide.
      if (previousTime < Slot().startFrame + 1.0f && frame >= Slot().startFrame + 1.0f)
        push(forward * (state == kFallBack ? -120.0f : 120.0f));
      damp = frame >= Slot().holdFrame;
      break;
    case kDodgeLeft:
    case kDodgeRight:
      if (frame < Slot().startFrame + 10.0f) push(side * (state == kDodgeLeft ? -100.0f : 100.0f));
      break;
    default: break;
  }
}

void CCharacter::UpdatePose() {
  // The body's position lies verticalOffset above the ground point, so that is taken off and the
  // slot's own offset added.
  const Vec3 at = GetPosition() + Vec3(0.0f, Slot().verticalOffset - verticalOffset, 0.0f);
  Matrix4 pose;
  // noRotation leaves out the scale and mirroring as well as the turn.
  if (!noRotation) {
    pose.Scaling(mirror ? -scale : scale, scale, scale);
    Matrix4 turn;
    turn.RotationY(Slot().yawOffset + heading);
    pose *= turn;
  }
  pose.SetTranslation(at);
  m_poseMatrix = pose;
  SetAnimation(Slot().animation);
  SetFrame(std::floor(animTime));
}

const Matrix4& CCharacter::GetDrawMatrix() { return GetParent() ? GetWorldMatrix() : m_poseMatrix; }

// Takes health and starts a fall, returning 1 if the blow counted. A character already falling or
// dead ignores it and returns 0, so blows do not pile up during a fall.
int32_t CCharacter::Damage(qorScene* scene, float amount, const Vec3& position, CSceneObject*) {
  if (state == kFallBack || state == kFallFront || GetHealth() <= 0.0f) return 0;
  const bool falls = animSet.slots[CCharacterAnimSet::kFallBack].animation >= 0 &&
                     animSet.slots[CCharacterAnimSet::kFallFront].animation >= 0;
  if (falls) {
    const float a = heading;
    const Vec3 facing(std::sin(a), 0.0f, std::cos(a));
    Vec3 toMe = GetPosition() - position;
    toMe.y = 0.0f;
    // Facing +z at the origin and hit from z = -100, toMe points along +z, the product is positive
    // and the blow came from behind: the character falls on its front.
    const bool fromBehind = Vec3Dot(toMe, facing) > 0.0f;
    SetState(fromBehind ? kFallFront : kFallBack);
    FaceTowards(position, !fromBehind);
    // FaceTowards sets only the target; copying it turns the character at once, so the fall starts
    // in the right direction.
    heading = targetHeading;
  }
  SetHealth(GetHealth() - amount);
  if (GetHealth() > 0.0f) {
    CallEvent(scene, "Damage", 0);
    return 1;
  }
  CallEvent(scene, "Die", 0);
  onGround = false;
  if (falls) {
    // The dead lie on the fall's hold frame.
    for (int fall : {CCharacterAnimSet::kFallBack, CCharacterAnimSet::kFallFront}) {
      CharacterAnimSlot& s = animSet.slots[fall];
      // The last frame played is frameCount - 1, so a hold frame of 30 needs a count of 31. The
      // minimum keeps a shorter animation from being lengthened.
      s.frameCount = std::min(s.frameCount, static_cast<int32_t>(s.holdFrame) + 1);
    }
    SetHealth(0.0f);
  }
  return 1;
}

// Sets only targetHeading; MoveBody does the turning. With toward false, half a turn is added to
// face away.
void CCharacter::FaceTowards(const Vec3& point, bool toward) {
  Vec3 from = GetPosition();
  Vec3 to = point;
  if (CTemplateObject* parent = GetParent()) {
    // Seated, the direction is measured in the car's frame.
    Matrix4 inverse = parent->GetWorldMatrix();
    inverse.Invert();
    to = point.TransformCoord(inverse);
    from = GetLocalMatrix().GetTranslation();
  }
  // x comes before z, so heading 0 looks along +z, matching the sine and cosine used for forward.
  const float h = std::atan2(to.x - from.x, to.z - from.z) + (toward ? 0.0f : kPi);
  targetHeading = wrapAngle(h);
}

// Places the body on the ground at the point and resets it to standing. Without a body only the
// flags, the state and the event are handled.
void CCharacter::Spawn(qorScene* scene, const Vec3& point, float angle) {
  if (CRigidBody* body = GetBody()) {
    Vec3 at = point;
    HitInfo hit;
    // Looks for ground from 500 units above to 500 below; if nothing is hit, the point itself is
    // used.
    if (CLevel* level = GetOwnerLevel(); level && level->IntersectLine(hit, point + Vec3(0, 500, 0), point - Vec3(0, 500, 0)))
      at = hit.point;
    heading = targetHeading = angle;
    if (body->body) {
      const Vec3 p = (at + Vec3(0.0f, verticalOffset, 0.0f)) * kToPhysics;
      dBodySetPosition(body->body, p.x, p.y, p.z);
      dBodySetLinearVel(body->body, 0, 0, 0);
      dBodySetAngularVel(body->body, 0, 0, 0);
    }
    // The dynamics body was moved directly, so the transform has to catch up before it is copied
    // to the local matrix.
    body->SyncFromDynamics();
    SetLocalMatrix(body->GetTransform());
    UpdatePose();
  }
  // Must come before SetState, which refuses kStand while wandering or walkingToTarget is set.
  wandering = noRotation = retreating = walkingToTarget = false;
  attackReady = true;
  SetState(kStand);
  CallEvent(scene, "Spawn", 0);
}

// A negative timer means no door is waiting. Otherwise it counts up to 1, closes the door if it
// still exists, and goes back to -1.
void CCharacter::CloseDoorLater(qorScene* scene) {
  if (m_doorCloseTimer < 0.0f) return;
  m_doorCloseTimer += scene->GetDT();
  if (m_doorCloseTimer < 1.0f) return;
  m_doorCloseTimer = -1.0f;
  CSceneObject* door = m_doorToClose.Get();
  if (auto* part = door ? dynamic_cast<CCarPart*>(door) : nullptr) part->partState.StartClosing(scene, part);
  m_doorToClose = ObjectLink();
}

void CCharacter::AllocateShadow(qorScene* scene) {
  if (qorShadowManager* shadows = scene ? scene->GetShadowManager() : nullptr) shadowSlot = shadows->AllocateShadow();
}

void CCharacter::RegisterShadowCaster(qorScene* scene) {
  qorShadowManager* shadows = scene->GetShadowManager();
  // A negative slot means there is no shadow to cast into.
  if (shadows && shadowSlot >= 0) shadows->SetCaster(shadowSlot, qorShadowManager::kDecalShadow, this);
}

int32_t CCharacter::Render(IDirect3DDevice8* device, qorScene* scene) {
  if (GetParent() || GetVehicle()) return CTemplateObject::Render(device, scene);
  // A copy, not a reference: the next line overwrites the local matrix, and the old one must
  // return after drawing so that the pose's scale and mirroring stay out of it.
  const Matrix4 local = GetLocalMatrix();
  SetLocalMatrix(m_poseMatrix);
  int32_t drawn = CTemplateObject::Render(device, scene);
  SetLocalMatrix(local);
  if (blobShadow && onGround) DrawBlobShadow(scene);
  return drawn;
}

void CCharacter::DrawBlobShadow(qorScene* scene) {
  // Five units above the character's ground point, so the quad does not coincide with the floor.
  const Vec3 c = GetPosition() - Vec3(0.0f, verticalOffset - 5.0f, 0.0f);
  const Vec3 corners[4] = {c + Vec3(-50, 0, -50), c + Vec3(50, 0, -50), c + Vec3(50, 0, 50), c + Vec3(-50, 0, 50)};
  static const float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  scene->AddQuad(corners, kUV, Vec3(0, 1, 0), blobShadow, -1, 2, 0x80000000, 0, 0);
}

// Returns -1 when there is no other character to talk to, 0 when no script can answer or its call
// fails, and otherwise the script's own number.
float CCharacter::BeginDialog(qorScene* scene) {
  CCharacter* player = GetPlayer(scene);
  if (!player) return -1.0f;
  FaceTowards(player->GetPosition(), true);
  SetState(kTalk);
  CScriptSystem* host = scene->GetScriptSystem();
  if (GetEventPrefix().empty() || !host) return 0.0f;
  float result[1] = {0.0f};
  const std::string name = GetEventPrefix() + "_BeginDialog";
  return host->CallEvent(name.c_str(), {ObjectToHandle(this)}, result) ? result[0] : 0.0f;
}

// Gives null when memory runs out, so the caller has to test the result.
CSceneObject* CreateCharacter() { return new (std::nothrow) CCharacter; }
