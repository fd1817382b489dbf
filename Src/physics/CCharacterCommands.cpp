// What a character answers: text lines from scripts and the console, and the records of other
// objects (moves, spawns, dodges, speed queries).

#include "core/CommandRecord.h"
#include "core/qorScene.h"
#include "physics/CCar.h"
#include "physics/CCharacter.h"
#include "physics/CRigidBody.h"
#include "physics/CRoadNetwork.h"
#include "physics/CommandWords.h"
#include "platform/crt/Rand.h"
#include "render/CPMTemplate.h"

using commandwords::Is;
using commandwords::Number;

// The id alone tells whether data points to a text line or a record, so it decides the cast. Null
// data is refused for every id, and ids other than these two go to the base class.
bool CCharacter::OnCommand(qorScene* scene, int32_t id, void* data) {
  if (!data) return false;
  if (id == kCommandText) return OnText(scene, static_cast<const char*>(data));
  if (id == kCommandRecord) return OnRecord(scene, *static_cast<CommandRecord*>(data));
  return CPhysicsObject::OnCommand(scene, id, data);
}

// With a road network the goal moves from the commanded point to the nearest point on a segment,
// and that segment is kept for PlanNextSegment, which passes it on when choosing a road at a
// junction.
void CCharacter::MoveTo(qorScene*, const Vec3& point, bool run) {
  walkingToTarget = true;
  wandering = false;
  running = run;
  Vec3 goal = point;
  if (CRoadNetwork* network = GetRoadNetwork()) {
    Vec3 nearest;
    CRoadSegment* segment = nullptr;
    network->FindNearestSegment(point, nearest, segment);
    if (segment) {
      goal = nearest;
      targetSegment = segment;
    }
  }
  targetPoint = goal;
  // A seated character keeps its walk target and state; only the goal and the segment change.
  if (GetVehicle()) return;
  walkTarget = goal;
  SetState(run ? kRun : kWalk);
}

void CCharacter::PlayScripted(const char* name, bool loop, float yaw, float rate, float offset) {
  if (Is(name, "idle")) {
    SetState(kStand);
    return;
  }
  CharacterAnimSlot& scripted = animSet.slots[CCharacterAnimSet::kScripted];
  // Cleared first because Fill counts the hold frame from the slot's start frame and leaves the
  // other fields alone. A name the model lacks gives an empty slot, yet the state still changes.
  scripted = CharacterAnimSlot();
  CCharacterAnimSet::Fill(scripted, GetTemplate(), GetTemplate() ? GetTemplate()->FindAnimation(name) : -1);
  scripted.loop = loop;
  scripted.yawOffset = yaw;
  scripted.verticalOffset = offset;
  // A new clip restarts even while the state already plays one.
  if (state == kScripted) state = kStand;
  SetState(kScripted);
  // Set after SetState, so that the caller's rate stands whatever the state change does to
  // animSpeed.
  animSpeed = rate;
}

bool CCharacter::OnText(qorScene* scene, const char* line) {
  commandwords::Words w = {};
  const int count = commandwords::Split(line, w);
  if (count < 1) return false;
  const char* word = w[0];
  // "anim" takes a clip's name first; every other argument is a number.
  if (commandwords::RefuseUnusableNumbers(scene->GetConsole(), w, count, Is(word, "anim") ? 2 : 1)) return true;
  // Damage has its amount before the position, the other commands start with the point: "Damage 25
  // 100 0 200" strikes at (100, 0, 200), and "move 100 0 200 1" runs there.
  const Vec3 point(Number(w[2]), Number(w[3]), Number(w[4]));
  const Vec3 first(Number(w[1]), Number(w[2]), Number(w[3]));
  CCar* car = GetVehicle();
  if (Is(word, "Damage")) {
    Damage(scene, Number(w[1]), point, nullptr);
  } else if (Is(word, "OutOfCar")) {
    // Only a request, the same one DriveOnNetwork raises; the character is still seated when the
    // command returns.
    leaveRequest = true;
    closeDoorAfterLeaving = Number(w[1]) > 0.0f;
  } else if (Is(word, "autoappear")) {
    autoAppear = commandwords::Whole(w[1]);
  } else if (Is(word, "checkfelony")) {
    checkFelony = Number(w[1]) != 0.0f;
  } else if (Is(word, "idlewalk")) {
    idleWalk = Number(w[1]) != 0.0f;
  } else if (Is(word, "target")) {
    targetPoint = first;
    if (car) car->SetTargetPoint(first);
  } else if (Is(word, "move")) {
    // Without a fifth argument the lane direction stays as it was; zero counts as backward.
    if (car && w[5][0]) laneDirection = Number(w[5]) > 0.0f ? 1.0f : -1.0f;
    MoveTo(scene, first, Number(w[4]) > 0.0f);
  } else if (Is(word, "attackrange")) {
    attackRange = attackRangeReset = Number(w[1]);
  } else if (Is(word, "afraid")) {
    attitude = kAfraid;
  } else if (Is(word, "hate")) {
    attitude = kHate;
  } else if (Is(word, "neutral")) {
    attitude = kNeutral;
  } else if (Is(word, "speedscale")) {
    speedScale = Number(w[1]);
  } else if (Is(word, "movementscale")) {
    movementScale = Number(w[1]);
  } else if (Is(word, "enable")) {
    // The threshold is 1 here, so "enable 0.5" switches off, while "checkfelony 0.5" switches on.
    const bool on = Number(w[1]) >= 1.0f;
    if (on) EnableBodies(); else DisableBodies();
    SetRenderable(on);
    SetUpdatable(on);
  } else if (Is(word, "AutoOutOfCar")) {
    autoOutOfCar = Number(w[1]) > 0.0f;
  } else if (Is(word, "courage")) {
    courage = Number(w[1]);
  } else if (Is(word, "reset")) {
    blockedTimer = fareTimer = 0.0f;
    if (CRoadNetwork* network = GetRoadNetwork(); network && car) {
      Vec3 nearest;
      network->FindNearestSegment(car->GetWorldMatrix().GetTranslation(), nearest, currentSegment);
      // PlanNextSegment keeps an earlier choice that joins the junction ahead, so it is dropped
      // here to have the road drawn afresh from the new segment.
      nextSegment = nullptr;
    }
  } else if (Is(word, "spawn")) {
    Spawn(scene, first, Number(w[4]));
  } else if (Is(word, "angle0")) {
    noRotation = Number(w[1]) != 0.0f;
  } else if (Is(word, "turn")) {
    FaceTowards(first, Number(w[4]) > 0.0f);
  } else if (Is(word, "anim")) {
    PlayScripted(w[1], Number(w[2]) > 0.0f, Number(w[3]), Number(w[4]), Number(w[5]));
  } else if (Is(word, "StartEngine")) {
    if (car) car->StartEngine(scene);
  }
  // Unknown words end here too and count as answered; only a line without words returns false.
  return true;
}

bool CCharacter::OnRecord(qorScene* scene, CommandRecord& record) {
  switch (record.type) {
    case 1:
      MoveTo(scene, record.position, record.value > 0.0f);
      return true;
    case 2:
      aiTimer = record.value;
      aiMode = 4;
      return true;
    case 3:
      // The answer goes back in the sender's own record: velocity in position, speed in value.
      // Without a body the record stays untouched.
      if (CRigidBody* body = GetBody()) {
        record.position = body->GetLinearVelocity();
        record.value = record.position.Length();
      }
      return true;
    case kRecordPlaceAt:
      Spawn(scene, record.position, record.value);
      return true;
    case 17:
      // Both dodge slots look up the same clip, so testing one covers both. A dodge under way is
      // not restarted.
      if (animSet.slots[CCharacterAnimSet::kJumpSideB].animation >= 0 && state != kDodgeLeft && state != kDodgeRight) {
        FaceTowards(record.position, true);
        // Turns at once, without waiting for the turn rate.
        heading = targetHeading;
        SetState(crt::rand() % 2 ? kDodgeRight : kDodgeLeft);
      }
      return true;
    default:
      return CPhysicsObject::OnCommand(scene, kCommandRecord, &record);
  }
}
