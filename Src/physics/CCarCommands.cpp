// What the car answers: text lines from scripts and characters, the console's words and the
// records of the traffic and of characters.
#include <cstdlib>

#include "core/CommandRecord.h"
#include "core/ConsoleCommand.h"
#include "core/MathHelpers.h"
#include "core/qorScene.h"
#include "physics/CCar.h"
#include "physics/CRigidBody.h"
#include "physics/CommandWords.h"
#include "render/CPMTemplate.h"

namespace {

}  // namespace

using commandwords::Is;
using commandwords::Number;

// Null data is turned away before any cast, so the cases can dereference freely. The id alone
// decides the type, so a sender must pair the text id with a C string, the console id with a
// ConsoleCommand and the record id with a CommandRecord. Ids not handled here fall through to the
// part's own answer.
bool CCar::OnCommand(qorScene* scene, int32_t id, void* data) {
  if (!data) return false;
  switch (id) {
    case kCommandText:
      return OnText(scene, static_cast<const char*>(data));
    case kCommandConsole:
      return OnConsole(scene, *static_cast<const ConsoleCommand*>(data));
    case kCommandRecord:
      return OnRecord(scene, *static_cast<CommandRecord*>(data));
    default:
      return CCarPart::OnCommand(scene, id, data);
  }
}

// Any other name gives null. The callers in OnText test for that, so a line naming no known door
// changes nothing yet still counts as answered.
CCarPart* CCar::DoorNamed(const char* name) const {
  if (Is(name, "rightdoor")) return FindPart(kRightDoor);
  if (Is(name, "leftdoor")) return FindPart(kLeftDoor);
  return nullptr;
}

// Zeroing the wheel speed along with the target leaves no speed for DriveMotors to run down. The
// handbrake lasts only until the driving code clears it: DriveByComputer does so each frame,
// DriveAsPlayer as soon as 'O' is not held.
void CCar::Stop() {
  m_targetSpeed = m_wheelSpeed = 0.0f;
  m_forceTarget = m_driveForce = m_tuning.force;
  m_handbrake = true;
}

// False comes back only for a line without words. An unknown word still returns true and is not
// passed on to CCarPart.
bool CCar::OnText(qorScene* scene, const char* line) {
  commandwords::Words w = {};
  int count = commandwords::Split(line, w);
  if (count < 1) return false;
  const char* word = w[0];
  // The door words take a name; every other word's arguments are numbers.
  const bool namesDoor = Is(word, "unlock") || Is(word, "lock") || Is(word, "close") || Is(word, "open");
  // The check runs before any branch, so a refused line leaves the car untouched. It starts at
  // index 1 because index 0 is the word itself.
  if (!namesDoor && commandwords::RefuseUnusableNumbers(scene->GetConsole(), w, count, 1)) return true;
  if (Is(word, "skin")) {
    for (CCarPart* part : GetParts()) part->SetSkin(commandwords::Whole(w[1]));
  } else if (Is(word, "outofcontrol")) {
    // DriveAsPlayer clamps the sum to 1 and takes off 0.5 a second, so even a large number lasts
    // about two seconds.
    m_wobble += Number(w[1]);
  } else if (Is(word, "stop")) {
    Stop();
  } else if (Is(word, "unlock") || Is(word, "lock")) {
    if (CCarPart* door = DoorNamed(w[1])) door->partState.locked = Is(word, "lock");
  } else if (Is(word, "lock2surface")) {
    m_lockToSurface = Number(w[1]) > 0.0f;
  } else if (Is(word, "enable")) {
    // The threshold is 1, not just above zero: 0.5 disables the car. Clearing renderable also
    // stops Wake from enabling the bodies again.
    bool on = Number(w[1]) >= 1.0f;
    if (on) EnableBodies(); else DisableBodies();
    SetRenderable(on);
    SetUpdatable(on);
  } else if (Is(word, "close")) {
    if (CCarPart* door = DoorNamed(w[1])) door->partState.StartClosing(scene, door);
  } else if (Is(word, "open")) {
    if (CCarPart* door = DoorNamed(w[1])) {
      door->partState.latched = false;
      door->partState.StartOpening(scene, door);
    }
  } else if (Is(word, "camera")) {
    float values[5] = {};
    for (int i = 1; i < count; ++i) values[i - 1] = Number(w[i]);
    // Passing how many values were given lets StartCameraSwing tell an omitted angle from a zero
    // one.
    StartCameraSwing(count - 1, values);
  } else if (Is(word, "spawn")) {
    // Four numbers are the least a spawn takes; a shorter line is swallowed without effect. A
    // fifth number sets the fade of the parts.
    if (count < 5) return true;
    Spawn(scene, Vec3(Number(w[1]), Number(w[2]), Number(w[3])), Number(w[4]));
    if (count >= 6) {
      for (CCarPart* part : GetParts()) part->SetFade(Number(w[5]));
    }
  } else if (Is(word, "security")) {
    m_security = Number(w[1]);
  } else if (Is(word, "maxspd")) {
    // A speed past the floats would reach the wheel joints as an infinity.
    const double speed = static_cast<double>(Number(w[1])) * m_tuning.defaultMaxSpeed;
    // The word is a multiple of the default: 0.5 with a default of 80 gives 40. The product is
    // formed in double so that this test sees the true size before it is narrowed.
    if (!commandwords::FitsFloat(speed)) return commandwords::Refuse(scene->GetConsole(), word, w[1]);
    m_tuning.maxSpeed = static_cast<float>(speed);
    m_tuning.KeepUsable();
  } else if (Is(word, "defmaxspd")) {
    // This leaves the scaling to later lines: the next "maxspd" multiplies by the new default.
    m_tuning.defaultMaxSpeed = Number(w[1]);
    m_tuning.KeepUsable();
  } else if (Is(word, "initsecuritycode")) {
    std::srand(static_cast<unsigned>(std::rand()));
    InitSecurityCode();
  } else if (Is(word, "restore")) {
    Restore();
  } else if (Is(word, "alarm")) {
    SetAlarm(Number(w[1]) != 0.0f, Number(w[2]) != 0.0f);
  } else if (Is(word, "slide")) {
    m_stunOnTouch = Number(w[1]) != 0.0f;
  } else if (Is(word, "alpha")) {
    for (CCarPart* part : GetParts()) part->SetFade(Number(w[1]));
  } else if (Is(word, "ExplodeParts")) {
    Explode(scene);
  } else if (Is(word, "BreakLock")) {
    Vec3 point(Number(w[1]), Number(w[2]), Number(w[3]));
    float reach = Number(w[4]);
    for (CCarPart* part : GetParts()) {
      Vec3 lock;
      // Parts without a template or without a "lock" helper are skipped. The qualified call runs
      // CTemplateObject's GetHelper even if a derived class overrides it.
      if (!part->GetTemplate() || !part->GetTemplate()->FindHelper("lock") || !part->CTemplateObject::GetHelper("lock", lock, false))
        continue;
      // The comparison is strict, so a reach of 0 releases nothing.
      if ((lock - point).Length() < reach) part->partState.latched = part->partState.latchOnClose = false;
    }
  } else if (Is(word, "Lights")) {
    m_headlightsOn = Number(w[1]) > 0.0f;
  } else if (Is(word, "StartEngine")) {
    StartEngine(scene);
  } else if (Is(word, "StopEngine")) {
    StopEngine(scene);
  } else if (Is(word, "BreakGlass")) {
    BreakGlass(scene, Vec3(Number(w[1]), Number(w[2]), Number(w[3])));
  }
  return true;
}

void CCar::StartCameraSwing(int words, const float* values) {
  // A running swing is not interrupted, except by a duration of 0, which always gets through.
  if (m_cameraAnimating && values[0] != 0.0f) return;
  m_cameraAnimating = true;
  m_cameraDuration = m_cameraTimer = values[0];
  const float toRadians = kPi / 180.0f;
  // Angles arrive in degrees, and only yaw gets the extra half turn. Omitted ones take the current
  // angle: "camera 2 90" starts at yaw 90 + 180 = 270 degrees and ends at the present yaw, with
  // pitch unchanged.
  m_cameraYaw0 = words > 1 ? values[1] * toRadians + kPi : m_cameraYaw;
  m_cameraYaw1 = words > 2 ? values[2] * toRadians + kPi : m_cameraYaw;
  m_cameraPitch0 = words > 3 ? values[3] * toRadians : m_cameraPitch;
  m_cameraPitch1 = words > 4 ? values[4] * toRadians : m_cameraPitch;
}

bool CCar::OnConsole(qorScene* scene, const ConsoleCommand& command) {
  const std::vector<std::string>& t = command.tokens;
  auto named = [&](size_t words) { return t.size() >= words && Is(t[1].c_str(), GetTitle().c_str()); };
  // The index is not checked here, so named() must have confirmed the token count first, as the &&
  // order below ensures.
  auto number = [&](size_t i) { return Number(t[i].c_str()); };
  // Only the car named answers for its numbers.
  auto refused = [&] {
    return commandwords::RefuseUnusableNumbers(scene->GetConsole(), t, static_cast<int>(t.size()), 2);
  };
  if (Is(t[0].c_str(), "control") && t.size() >= 2) {
    // Every car that gets this command acts on it: the one named goes to the player, and the
    // others return to target mode with their target speed cleared.
    bool mine = named(2);
    m_mode = mine ? kModePlayer : kModeTarget;
    m_playerControlled = mine;
    if (!mine) m_targetSpeed = 0.0f;
  } else if (Is(t[0].c_str(), "move") && named(5) && !refused()) {
    DriveTo(Vec3(number(2), number(3), number(4)));
  } else if (Is(t[0].c_str(), "spawn") && named(6) && !refused()) {
    Spawn(scene, Vec3(number(2), number(3), number(4)), number(5));
  }
  return true;
}

bool CCar::OnRecord(qorScene* scene, CommandRecord& record) {
  // The record serves both ways: some types read position or value as input, others overwrite them
  // with the answer.
  switch (record.type) {
    case 1:
      DriveTo(record.position);
      return true;
    case 2:
      SetTargetSpeed(record.value);
      return true;
    case 3:
      record.position = GetChassis() ? GetChassis()->GetLinearVelocity() : Vec3();
      record.value = record.position.Length();
      return true;
    case 4:
      record.value = m_tuning.maxSpeed;
      return true;
    case 5:
      record.value = m_tuning.maxSteer;
      return true;
    case 6:
      m_mode = kModeMotorsOff;
      return true;
    case kRecordPlaceAt:
      Spawn(scene, record.position, record.value);
      return true;
    case 9:
    case 10:
    case 11:
    case 12: {
      // Types 9 to 12 index this table in order, so 11 picks entry 2, the rear right wheel.
      static const int kRest[4] = {kFrontRight, kFrontLeft, kRearRight, kRearLeft};
      record.position = m_wheelRest[kRest[record.type - 9]];
      return true;
    }
    case 13:
      record.value = static_cast<float>(flagWord);
      return true;
    case 14:
      // Bits can be set this way but not cleared; a value of 5 sets bits 0 and 2. Going through
      // int32_t first keeps negative values defined, since converting a negative float straight to
      // unsigned is not.
      flagWord |= static_cast<uint32_t>(static_cast<int32_t>(record.value));
      return true;
    case 18:
      // SteerToTarget measures this, with height left out, so it keeps its last value while the
      // car is not steering to a target.
      record.value = m_targetDistance;
      return true;
    default:
      return CCarPart::OnCommand(scene, kCommandRecord, &record);
  }
}
