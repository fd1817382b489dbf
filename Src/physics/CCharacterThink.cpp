// The character's decisions, once a frame: walking to a commanded point around what it bumps
// into, wandering when idle, hate and fear of the player, attacks, and driving along a road
// network.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/CommandRecord.h"
#include "core/MathHelpers.h"
#include "core/qorScene.h"
#include "physics/CCar.h"
#include "physics/CCharacter.h"
#include "physics/CRigidBody.h"
#include "physics/CRoadNetwork.h"
#include "platform/crt/Rand.h"

namespace {

// Where a driver turns onto the next segment, about its turning circle before the lane's end. The
// stop line before a junction lies a full stop at top speed ahead of the line past which a driver
// is committed to crossing, and that line keeps a waiting car's nose out of a junction of roads
// up to 1000 wide.
constexpr float kTurnDistance = 700.0f;
constexpr float kStopLine = 1500.0f, kCommitLine = 750.0f;
// How far along its lane ahead of itself a driver steers for.
constexpr float kSteerAhead = 800.0f;
// A driver keeps clear of traffic in its own lane: two discs ahead of it, narrow enough to leave
// out the lane beside it, so that cars passing the other way hold nobody up.
constexpr float kNearAhead = 350.0f, kFarAhead = 700.0f;
constexpr float kLaneClearance = 220.0f;

float horizontalDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A hating driver's speed. Both factors are floats but their product need not be one, and an
// infinity would reach the wheel joints as NaN: it keeps to the largest float of its sign.
float hatingSpeed(float maxSpeed, float scale) {
  return static_cast<float>(std::clamp(static_cast<double>(maxSpeed) * scale, -double{FLT_MAX}, double{FLT_MAX}));
}

// The point a driver steers for: a little ahead along its lane, which brings it back onto the
// lane after a turn. A car that has not reached the lane's start yet (it is turning in from a
// junction) goes by way of the start, so that it keeps to the junction rather than cutting
// across the lanes beside the one it turns into.
Vec3 lanePointAhead(const Vec3& car, const Vec3& from, const Vec3& goal) {
  const Vec3 along = (goal - from).Normalized();
  const float length = horizontalDistance(from, goal);
  Vec3 onLane;
  ClosestPointOnSegment(car, from, goal, onLane);
  float ahead = horizontalDistance(onLane, from) + kSteerAhead;
  if (Vec3Dot(car - from, along) < 0.0f) ahead = std::max(0.0f, kSteerAhead - horizontalDistance(car, from));
  return from + along * std::min(ahead, length);
}

// The lane's run towards the junction it leads to: from its start to its end there.
CJunction* laneRun(const CRoadSegment& segment, int32_t lane, Vec3& from, Vec3& goal) {
  Vec3 start, end;
  segment.GetLaneEnds(lane, start, end);
  const bool forward = segment.RunsForward(lane);
  from = forward ? start : end;
  goal = forward ? end : start;
  return segment.ends[forward ? 1 : 0];
}

// No car on the two discs ahead of `at` along `direction`.
bool isRoomAhead(const CRoadNetwork& network, const Vec3& at, const Vec3& direction) {
  return !network.IsCarNear(at + direction * kNearAhead, kLaneClearance) &&
         !network.IsCarNear(at + direction * kFarAhead, kLaneClearance);
}

// Room for a car on the first stretch of a lane, where a car turning into it comes out.
bool isExitClear(const CRoadNetwork& network, const CRoadSegment& segment, int32_t lane) {
  Vec3 from, goal;
  laneRun(segment, lane, from, goal);
  return isRoomAhead(network, from, (goal - from).Normalized());
}

}  // namespace

float CCharacter::DistanceTo(CTemplateObject* other) {
  CCharacter* character = other->AsCharacter();
  const Vec3 there = character ? character->GetPosition() : other->GetWorldMatrix().GetTranslation();
  return (there - GetPosition()).Length();
}

void CCharacter::Think(qorScene* scene) {
  if (GetHealth() <= 0.0f) return;
  if (walkingToTarget) WalkToTarget(scene);
  CCharacter* player = GetPlayer(scene);
  if (!player) return;
  if (attitude == kNeutral) React(scene, player);
  if (GetVehicle()) {
    if (seat == kSeatDriver && currentSegment && GetRoadNetwork()) DriveOnNetwork(scene, player);
    return;
  }
  if (!walkingToTarget && idleWalk && state == kStand && crt::rand() % 50 == 0) StartWandering();
  if (wandering) Wander(scene, player);
  if (Hates()) {
    Hate(scene, player);
  } else if (attitude == kAfraid) {
    Afraid(player);
  }
}

void CCharacter::WalkToTarget(qorScene* scene) {
  const Vec3 position = GetPosition();
  Vec3 to = walkTarget - position;
  to.y = 0.0f;
  const float d2 = to.x * to.x + to.z * to.z;
  CRigidBody* body = GetBody();
  if (body && body->lastTouched.Get()) contactTimer += scene->GetDT();
  Vec3 aim = walkTarget;
  if (contactTimer >= 0.05f && contactTimer < 1.0f && turnRate < kTwoPi && d2 > 0.0f) {
    // Step round what is in the way: aside, as far as the target is.
    const Vec3 across(to.z, 0.0f, -to.x);
    const Vec3 left = position + across, right = position - across;
    aim = horizontalDistance(left, walkTarget) <= horizontalDistance(right, walkTarget) ? left : right;
  }
  if (contactTimer >= 1.0f) {
    contactTimer = 0.0f;
    if (body) body->lastTouched = ObjectLink();
  }
  if (d2 > 200.0f) {
    SetState(running ? kRun : kWalk);
    FaceTowards(aim, true);
  } else {
    walkingToTarget = false;
    SetState(kStand);
  }
}

void CCharacter::ReactWith(qorScene* scene, bool setAttackRange) {
  if (courage > 0.0f) {
    CallEvent(scene, "Hate", 0);
    attitude = kHate;
  } else {
    CallEvent(scene, "Afraid", 0);
    attitude = kAfraid;
    if (setAttackRange) attackRange = 1500.0f;
  }
  SetState(kRun);
}

void CCharacter::React(qorScene* scene, CCharacter* player) {
  if (GetHealth() < 100.0f) return ReactWith(scene, true);
  const float felony = player->GetNumber("felony");
  if (!checkFelony || felony <= 0.0f) return;
  const Vec3 d = player->GetPosition() - GetPosition();
  float limit = 40000.0f * felony * felony + 2250000.0f;
  if (GetParent()) limit *= 1.5f;
  if (Vec3Dot(d, d) < limit) ReactWith(scene, false);
}

void CCharacter::StartWandering() {
  wandering = true;
  SetState(kWalk);
  wanderTimer = 0.0f;
  CRoadNetwork* network = GetRoadNetwork();
  Vec3 start, end;
  if (network && currentSegment && currentSegment->GetLaneEnds(crt::rand() % 2 ? 0 : -1, start, end)) {
    const float t = static_cast<float>(crt::rand() % 255) / 255.0f;
    walkTarget = start + t * (end - start);
    return;
  }
  // A direction of no length would point the walk straight up.
  int x = 0, z = 0;
  while (x == 0 && z == 0) {
    x = crt::rand() % 255 - 128;
    z = crt::rand() % 255 - 128;
  }
  walkTarget = GetPosition() + Vec3(static_cast<float>(x), 0.0f, static_cast<float>(z)).Normalized() * 700.0f;
}

void CCharacter::Wander(qorScene* scene, CCharacter* player) {
  wanderTimer += scene->GetDT();
  CRigidBody* body = GetBody();
  CSceneObject* touched = body ? body->lastTouched.Get() : nullptr;
  if (touched && wanderTimer > 1.0f) {
    if (touched == player) CallEvent(scene, "TouchPlayer", 0);
    wandering = false;
    SetState(kStand);
    laneDirection = -laneDirection;
    body->lastTouched = ObjectLink();
    return;
  }
  CRoadNetwork* network = GetRoadNetwork();
  if (horizontalDistance(GetPosition(), walkTarget) < 2.0f * verticalOffset || (wanderTimer > 5.0f && !network)) {
    FaceTowards(walkTarget, false);
    wandering = false;
    SetState(kStand);
    if (network && currentSegment) {
      switch (crt::rand() % 4) {
        case 0: laneIndex = currentSegment->GetLaneCount() - 1 - laneIndex; break;
        case 1: laneDirection = -laneDirection; break;
        default: {
          CJunction* end = currentSegment->ends[crt::rand() % 2];
          if (CRoadSegment* next = CRoadNetwork::NextSegment(*currentSegment, *end, laneIndex, nullptr, nullptr)) {
            laneIndex = CRoadNetwork::ChooseLane(*currentSegment, *next, laneIndex);
            currentSegment = next;
          }
        }
      }
    }
    return;
  }
  FaceTowards(walkTarget, true);
  SetState(kWalk);
}

void CCharacter::Hate(qorScene* scene, CCharacter* player) {
  const bool playerAlive = player->GetHealth() > 0.0f;
  if (!playerAlive || (checkFelony && player->GetNumber("felony") <= 0.0f)) {
    if (state == kAttack || state == kAttackClose) SetState(kStand);
    attitude = kNeutral;
    return;
  }
  const float dist = DistanceTo(player);
  const Vec3 at = player->GetPosition();
  if (GetParent()) FaceTowards(at, true);
  if (state == kAttack || state == kAttackClose) {
    FaceTowards(at, true);
    const float hold = Slot().holdFrame;
    if (previousTime < hold && animTime >= hold && dist < 3.0f * verticalOffset)
      player->Damage(scene, state == kAttackClose ? std::trunc(damage / 2) : damage, GetPosition(), this);
    heading = targetHeading;
    if (animEnded) {
      SetState(kRun);
      retreating = true;
      wandering = false;
      wanderTimer = 0.0f;
    }
  }
  if (animEnded && playerAlive) {
    if (dist < 300.0f) {
      FaceTowards(at, !retreating);
      SetState(retreating ? kRun : kWalk);
    } else if (dist < 4000.0f) {
      FaceTowards(at, !retreating);
      SetState(kRun);
    } else {
      SetState(kStand);
    }
  }
  const bool hasClose = animSet.slots[CCharacterAnimSet::kAttackClose].animation >= 0;
  if (attackReady && playerAlive) {
    const bool close = dist < closeAttackRange && hasClose && !player->GetVehicle();
    if (close || dist < attackRange) {
      FaceTowards(at, true);
      heading = targetHeading;
      SetState(close ? kAttackClose : kAttack);
      CallEvent(scene, close ? "AttackClose" : "Attack", 0);
      attackReady = animEnded = wandering = false;
    }
  }
  if ((state == kWalk || state == kRun) && !hasClose && dist < attackRange / 2 && !attackReady) {
    retreating = true;
    wandering = false;
    wanderTimer = 0.0f;
  }
  if (retreating) {
    wanderTimer += scene->GetDT();
    if (!attackReady && (dist > attackRange || wanderTimer > 2.0f)) {
      retreating = false;
      attackReady = true;
    }
  }
}

void CCharacter::Afraid(CCharacter* player) {
  if (!animEnded) return;
  const float dist = DistanceTo(player);
  if (dist < 4.0f * attackRange) FaceTowards(player->GetPosition(), false);
  SetState(dist < 2.0f * attackRange ? kRun : dist < 4.0f * attackRange ? kWalk : kStand);
}

// The segment and lane a driver takes at the junction ahead, drawn once on the way there.
bool CCharacter::PlanNextSegment(const CJunction& ahead) {
  const std::vector<CRoadSegment*>& joined = ahead.segments;
  if (nextSegment && nextSegment != currentSegment && std::find(joined.begin(), joined.end(), nextSegment) != joined.end())
    return true;
  nextSegment = CRoadNetwork::NextSegment(*currentSegment, ahead, laneIndex, targetSegment, nullptr);
  if (nextSegment) nextLane = CRoadNetwork::ChooseLane(*currentSegment, *nextSegment, laneIndex);
  return nextSegment != nullptr;
}

void CCharacter::DriveOnNetwork(qorScene* scene, CCharacter* player) {
  CCar* car = GetVehicle();
  CRoadNetwork* network = GetRoadNetwork();
  const float dt = scene->GetDT();
  const Vec3 carAt = car->GetWorldMatrix().GetTranslation();
  Vec3 from, goal;
  CJunction* ahead = laneRun(*currentSegment, laneIndex, from, goal);
  // Between the stop line and the line past which it is committed, a driver waits at a red light,
  // and for room on the lane it will turn into, so that it never stops inside the junction.
  const float toJunction = horizontalDistance(carAt, ahead->position);
  bool hold = false;
  if (toJunction < kStopLine && toJunction > kCommitLine && horizontalDistance(carAt, from) > kCommitLine) {
    PlanNextSegment(*ahead);
    hold = !ahead->IsSegmentGreen(currentSegment) || (nextSegment && !isExitClear(*network, *nextSegment, nextLane));
  }
  if (!hold && horizontalDistance(carAt, goal) < kTurnDistance && PlanNextSegment(*ahead)) {
    currentSegment = nextSegment;
    laneIndex = nextLane;
    nextSegment = nullptr;
    ahead = laneRun(*currentSegment, laneIndex, from, goal);
  }
  const Vec3 aim = lanePointAhead(carAt, from, goal);
  Vec3 forward = aim - carAt;
  forward.y = 0.0f;
  forward.Normalize();
  const bool blocked = !isRoomAhead(*network, carAt, forward);
  if (hold || blocked) {
    car->SetTargetSpeed(0.0f);
  } else {
    car->DriveTo(aim);
    if (Hates()) car->SetTargetSpeed(hatingSpeed(car->GetTuning().maxSpeed, speedScale));
  }
  if (CSceneObject* passenger = car->GetPassenger()) {
    passenger->SetNumber("money", passenger->GetNumber("money") - 0.3f * dt);
    if (passenger->GetNumber("money") <= 0.0f) {
      car->SetTargetSpeed(0.0f);
      if (CCharacter* rider = passenger->AsCharacter()) rider->CallEvent(scene, "PassengerOutOfMoney", 0);
    }
  }
  CCar* playerCar = player->GetVehicle();
  const bool blockedByPlayer = blocked && playerCar && horizontalDistance(playerCar->GetWorldMatrix().GetTranslation(), carAt) < kFarAhead + kLaneClearance;
  blockedTimer = blockedByPlayer ? blockedTimer + dt : 0.0f;
  if (courage > 0.0f && checkFelony && blockedTimer > 5.0f && player->GetNumber("felony") < 10.0f)
    player->SetNumber("felony", 10.0f);
  const bool stopped = !car->GetChassis() || car->GetChassis()->GetLinearVelocity().Length() < 1.0f;
  if (autoOutOfCar && Hates() && stopped && DistanceTo(player) < 1000.0f)
    leaveRequest = true;
}
