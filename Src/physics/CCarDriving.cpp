// The car's frame: waking, the alarm, wheel grip, wheel placement, driving towards the target or
// as the player's car, skids, the engine's sound and the wheel motors and steering.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/CComboMap.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/MathHelpers.h"
#include "core/ObjectSound.h"
#include "core/TruncateSaturated.h"
#include "core/qorScene.h"
#include "effects/CWeather.h"
#include "physics/CCar.h"
#include "physics/CRigidBody.h"
#include "render/qorShadowManager.h"
#include "script/CScriptSystem.h"

namespace {

// These limits are squared distances, to match distanceSquared and spare a root: 15000, 3000 and
// 2000 units.
constexpr float kWakeDistanceSquared = 2.25e8f;
constexpr float kEngineHearingSquared = 9.0e6f;
constexpr float kCodeHearingSquared = 4.0e6f;

float distanceSquared(const Vec3& a, const Vec3& b) {
  Vec3 d = a - b;
  return Vec3Dot(d, d);
}

// One step of the wheel speed towards a target: a share of the gap, at least 0.5, landing on it
// within 1.
float stepTowards(float speed, float target, float divisor) {
  float step = (target - speed) / divisor;
  // The floor keeps small gaps from closing ever more slowly. From 10 to 20 with divisor 128 the
  // share is 0.08, so the step becomes 0.5. From 19.6 it overshoots to 20.1, which is within 1 and
  // lands on 20.
  if (std::fabs(step) < 0.5f) step = target > speed ? 0.5f : -0.5f;
  speed += step;
  return std::fabs(target - speed) < 1.0f ? target : speed;
}

// Slowing down: the target lies below the wheel speed in the wheel speed's own direction.
bool Slowing(float wheelSpeed, float target) { return wheelSpeed >= 0.0f ? target < wheelSpeed : target > wheelSpeed; }

}  // namespace

// Gears change at each sixth of the top speed, with the fourth holding from half of it upwards.
// With a top speed of 60 the span is 20: speed 25 gives v = 50, gear 2 and fraction 0.5, so pitch
// 0.7 + 0.3 * 0.5 = 0.85. When slowing, the share is of the whole range instead, 50 / 60, giving
// 0.95. maxSpeed must not be zero.
float GearPitch(float speed, float maxSpeed, bool slowing) {
  static const float kBase[4] = {0.4f, 0.6f, 0.7f, 0.8f}, kRange[4] = {0.6f, 0.4f, 0.3f, 0.2f};
  float v = 2.0f * speed;
  float span = maxSpeed / 3.0f;
  int gear = std::clamp(TruncateSaturated(v / span), 0, 3);
  float fraction = std::fmod(v, span) / span;
  float pitch = slowing ? kBase[gear] + kRange[gear] * std::fabs(v) / maxSpeed : kBase[gear] + kRange[gear] * fraction;
  // A negative speed makes the remainder negative; the base is then the lowest pitch.
  return std::max(pitch, kBase[gear]);
}

bool CCar::Update(qorScene* scene) {
  Wake(scene);
  CRigidBody* chassis = GetChassis();
  Vec3 velocity = chassis ? chassis->GetLinearVelocity() : Vec3();
  m_speed = velocity.Length();
  // At a standstill the last direction is kept, which avoids dividing by zero and leaves steering
  // and skid tests a usable vector.
  if (m_speed > 0.0f) m_velocityDirection = velocity * (1.0f / m_speed);
  const float dt = scene->GetDT();
  if (GetDriver()) {
    m_driverlessTime = 0.0f;
  } else if ((m_driverlessTime += dt) > 30.0f) {
    // The previous driver is remembered for 30 seconds without a driver, then forgotten.
    m_previousDriver = ObjectLink();
  }
  RunAlarm(scene);
  SetWheelFriction(scene);
  bool result = CCarPart::Update(scene);
  // Cleared only after SetWheelFriction has read it, so each frame reacts to touches made since
  // the one before.
  if (chassis) chassis->lastTouched = ObjectLink();
  if (GetHealth() <= 0.0f) {
    UpdateWreck(scene);
  } else {
    UpdateAlive(scene);
  }
  return result;
}

// Sleeping bodies are enabled again when the camera comes within range. A car switched off by
// "enable 0" is not renderable and so stays asleep.
void CCar::Wake(qorScene* scene) {
  CRigidBody* chassis = GetChassis();
  if (!IsRenderable() || !chassis || !chassis->body || dBodyIsEnabled(chassis->body)) return;
  if (distanceSquared(GetWorldMatrix().GetTranslation(), scene->GetCameraPosition()) < kWakeDistanceSquared) EnableBodies();
}

void CCar::RunAlarm(qorScene* scene) {
  if (m_alarmCountdown == 0 || GetHealth() <= 0.0f) return;
  float before = m_alarmTime;
  m_alarmTime += scene->GetDT();
  const Vec3 at = GetWorldMatrix().GetTranslation();
  // Comparing the time before and after this frame's step plays the chirp once, on the frame that
  // crosses half a second.
  if (before < 0.5f && m_alarmTime >= 0.5f) PlayObjectSound(scene, "Sounds\\car\\chirp.wav", "channel", at, 0, 1, 0);
  if (m_alarmTime <= 1.0f) return;
  CSceneObject* player = scene->GetGame() ? scene->GetGame()->GetPlayer() : nullptr;
  CTemplateObject* body = player ? player->AsTemplateObject() : nullptr;
  if (body && distanceSquared(body->GetWorldMatrix().GetTranslation(), at) < kCodeHearingSquared) {
    char line[16];
    // The sign of the countdown picks the code: positive sends the first, negative the second. The
    // buffer leaves ten characters for the code after "code " and the closing null; a longer one
    // would be cut.
    std::snprintf(line, sizeof line, "code %s", m_securityCodes[m_alarmCountdown > 0 ? 0 : 1]);
    player->OnCommand(scene, kCommandText, line);
  }
  // After one second the alarm ends whether or not a player was near enough to get the code.
  m_alarmTime = 0.0f;
  m_alarmCountdown = 0;
}

void CCar::SetWheelFriction(qorScene* scene) {
  float friction = 4.0f * m_tuning.wheelFriction;
  if (m_mode != kModePlayer) {
    // With "slide" on, a touch takes all wheel friction away for half a second. The time is set,
    // not added, so repeated touches renew it without piling up.
    if (GetChassis() && GetChassis()->lastTouched.Get() && m_stunOnTouch) m_stunTime = 0.5f;
    m_stunTime -= scene->GetDT();
    friction = m_stunTime > 0.0f ? 0.0f : m_tuning.wheelFriction * (m_handbrake ? 0.4f : 1.0f);
  }
  for (int i = 0; i < kWheels; ++i) {
    if (CRigidBody* wheel = GetWheelBody(i)) wheel->friction = friction;
  }
}

void CCar::UpdateWreck(qorScene* scene) {
  // This comes first so that a skid in progress does not stay flagged once the car is a wreck.
  SetSkidding(scene, false);
  if (m_playerControlled) DriveByPlayer(scene);
  for (CCarPart* part : GetParts()) {
    part->partState.lightsOn = false;
    part->partState.brakeTimer = 0.0f;
    // The part list can hold the car itself, which must not fly off as its own debris.
    if (part != this) FlyAsDebris(scene, part);
  }
}

void CCar::UpdateAlive(qorScene* scene) {
  scene->GetSensor()->Register(this, false);
  if (m_engineRunning) MoveObjectSound(scene, "Engine", GetWorldMatrix().GetTranslation(), m_carNumber);
  PlaceWheels();
  bool anySkid = false;
  if (m_mode != kModePlayer) {
    DriveByComputer(scene);
  } else {
    DriveAsPlayer(scene, anySkid);
  }
  // Update found the car alive, so health at zero here was lost during the calls above. The motors
  // are run once more with no target speed, and the checks below shut the rest down in the same
  // frame.
  if (GetHealth() <= 0.0f) {
    m_targetSpeed = 0.0f;
    ApplyDrive(scene, kModeTarget);
    m_handbrake = true;
  }
  UpdateSkidSound(scene, anySkid);
  Vec3 velocity = GetChassis() ? GetChassis()->GetLinearVelocity() : Vec3();
  // This is the change since the last frame, not divided by its length.
  partState.carAcceleration = velocity - m_previousVelocity;
  m_previousVelocity = velocity;
  bool brakeLights = BrakeLightsOn(scene);
  if (GetHealth() <= 0.0f) {
    StopEngine(scene);
    m_headlightsOn = false;
    SetSiren(scene, false);
    brakeLights = false;
  }
  CopyStateToParts(scene, brakeLights);
  if (m_playerControlled) DriveByPlayer(scene);
  // Contacts are cleared last, because the driving, skid and push-down code above reads them. What
  // is set before the next update is what that frame will see.
  for (int i = 0; i < kWheels; ++i) {
    if (CRigidBody* wheel = GetWheelBody(i)) wheel->onGround = false;
  }
}

// The wheel models are placed from the physics bodies but held to the suspension line, so sideways
// drift of a body doesn't show.
void CCar::PlaceWheels() {
  const Matrix4& car = GetWorldMatrix();
  const Vec3 x = Row(car, 0).Normalized(), y = Row(car, 1).Normalized(), z = Row(car, 2).Normalized();
  const Vec3 down = -y;
  for (int i = 0; i < kWheels; ++i) {
    CCarPart* wheel = GetWheel(i);
    CRigidBody* body = GetWheelBody(i);
    if (!wheel || !body) continue;
    const Matrix4& held = body->GetTransform();
    Vec3 anchor = m_wheelRest[i].TransformCoord(car);
    // Only the distance below the rest point counts, limited to the travel: with a travel of 8, a
    // body 12 below is drawn at 8, and one above the anchor is drawn at 0.
    float travel = std::clamp(Vec3Dot(held.GetTranslation() - anchor, down), 0.0f, m_tuning.wheelTravel);
    Vec3 position = anchor + down * travel;
    Matrix4 drawn = held;
    // Rear wheels are rebuilt from the car's matrix plus spin, so they stay square to the car.
    // Front wheels keep the body's rotation, which includes the steering.
    if (i == kRearLeft || i == kRearRight) {
      // The spin about the axle, read from where the wheel's z axis points within the car.
      Vec3 spin = Row(held, 2).Normalized();
      float c = std::clamp(Vec3Dot(spin, z), -1.0f, 1.0f);
      float angle = std::acos(c);
      // acos covers only half a turn; the sign along the car's y axis tells which half, so the
      // angle runs through the full circle.
      if (Vec3Dot(spin, y) < 0.0f) angle = 2.0f * kPi - angle;
      Matrix4 turn;
      turn.RotationX(angle);
      drawn = turn * car;
    }
    bool right = i == kRearRight || i == kFrontRight;
    position += x * (right ? m_tuning.wheelOffset : -m_tuning.wheelOffset);
    if (right) {
      Matrix4 half;
      half.RotationY(kPi);
      // The half turn is the left factor, so it acts in the wheel's own axes.
      drawn = half * drawn;
    }
    // Set last, because the rear wheels' matrix was built from the car's and still carries the
    // car's position.
    drawn.SetTranslation(position);
    wheel->SetLocalMatrix(drawn);
  }
}

void CCar::DriveByComputer(qorScene* scene) {
  CSceneObject* player = scene->GetGame() ? scene->GetGame()->GetPlayer() : nullptr;
  CTemplateObject* body = player ? player->AsTemplateObject() : nullptr;
  // The limit is 400 units squared.
  if (GetChassis())
    GetChassis()->compound = body && distanceSquared(body->GetWorldMatrix().GetTranslation(), GetWorldMatrix().GetTranslation()) < 160000.0f;
  // This undoes Stop() on the next frame. SetWheelFriction runs earlier in the frame and so still
  // sees the brake once.
  m_handbrake = false;
  if (m_mode == kModeTarget) {
    SteerToTarget(scene);
  } else {
    SetSteer(scene, 0.0f);
    ApplyDrive(scene, kModeMotorsOff);
  }
}

void CCar::SteerToTarget(qorScene* scene) {
  const float d = m_tuning.maxSpeed;
  // Steering weakens with speed. With a top speed of 300, speed 10 gives 1, 30 gives 0.7 and 50
  // gives about 0.17; the next line stops it going negative, which would steer the wrong way.
  float k = m_speed < 20.0f ? 1.0f : m_speed > 40.0f ? 1.0f - 5.0f * (m_speed / d) : 1.0f - 3.0f * (m_speed / d);
  k = std::max(0.0f, k);
  const Vec3 front = FrontPoint();
  Vec3 to = m_targetPoint - front;
  to.y = 0.0f;
  m_targetDistance = to.Length();
  Vec3 velocity = GetChassis() ? GetChassis()->GetLinearVelocity() : Vec3();
  velocity.y = 0.0f;
  // Leaving here protects the division by the distance below. A nearly standing car drives off
  // straight, since its direction of travel says nothing yet.
  if (m_targetDistance <= 0.0f || velocity.Length() <= 0.1f) {
    SetSteer(scene, 0.0f);
    ApplyDrive(scene, kModeTarget);
    return;
  }
  Vec3 direction = to * (1.0f / m_targetDistance);
  // Passed: along the last direction, the target now lies between where the run began and the front.
  float target = Vec3Dot(m_targetPoint, m_targetDirection), start = Vec3Dot(m_startPoint, m_targetDirection),
        now = Vec3Dot(front, m_targetDirection);
  // Before the first run the direction is zero and all three projections would be 0, which would
  // count as passed; the first test rules that out.
  if (Vec3Dot(m_targetDirection, m_targetDirection) > 0.0f && target >= std::min(start, now) && target <= std::max(start, now))
    m_passedTarget = true;
  m_targetDirection = direction;
  Vec3 forward = -Row(GetWorldMatrix(), 2);
  forward.y = 0.0f;
  forward = forward.Normalized();
  // Rounding can carry the cosine past 1, and acos would poison the joints with NaN.
  float c = std::clamp(Vec3Dot(forward, direction), -1.0f, 1.0f);
  // Within about a quarter of a degree the car runs straight, which avoids constant small
  // corrections.
  if (c < 0.99999f) {
    Vec3 side;
    Vec3Cross(&side, direction, m_velocityDirection);
    // The size comes from the angle between the car's heading and the target, the side from the
    // direction of travel. A target abeam or behind gets a fixed half lock, scaled by k.
    float steer = c > 0.0f ? std::acos(c) * k : k * m_tuning.maxSteer * 0.5f;
    SetSteer(scene, side.y < 0.0f ? steer : -steer);
  } else {
    SetSteer(scene, 0.0f);
  }
  ApplyDrive(scene, kModeTarget);
}

bool CCar::ActionHeld(qorScene* scene, char action) const {
  CComboMap* combos = scene->GetCombos();
  // Without a combo map nothing counts as held. The cast keeps a negative char from spreading its
  // sign into the flag bits.
  return combos && combos->ComboDown(static_cast<unsigned char>(action) | CComboMap::kQueryHeld);
}

void CCar::DriveAsPlayer(qorScene* scene, bool& anySkid) {
  if (GetChassis()) GetChassis()->compound = true;
  // A target speed lasts only while its key is held, and the camera swing cancels it in either
  // direction.
  if (m_targetSpeed > 0.0f && !(ActionHeld(scene, 'U') && m_engineRunning && !m_cameraAnimating)) m_targetSpeed = 0.0f;
  if (m_targetSpeed < 0.0f && !(ActionHeld(scene, 'D') && !m_cameraAnimating)) m_targetSpeed = 0.0f;
  for (int i : {kRearLeft, kRearRight}) {
    // For rear wheels on the ground this replaces the friction SetWheelFriction set earlier in the
    // frame.
    if (WheelOnGround(i)) TestSkid(scene, i, anySkid);
  }
  if (ActionHeld(scene, 'O')) {
    Stop();
  } else {
    m_handbrake = false;
  }
  ApplyDrive(scene, kModeTarget);
  const float dt = scene->GetDT();
  m_wobble = std::clamp(m_wobble - dt * 0.5f, 0.0f, 1.0f);
  float step = dt * 3.0f * scene->GetPhysicsGlobal("steer");
  if (m_wobble > 0.0f) {
    step = m_wobble * step * 6.0f;
    // As the wobble falls from 1 to 0 the sine runs through three cycles, so the steering changes
    // side about every third of a second. The step also shrinks with the wobble, so the swerving
    // dies away.
    SteerBy(scene, std::sin(6.0f * kPi * m_wobble) > 0.0f ? step : -step);
    return;
  }
  // The wheel returns to centre by the step but stops at zero instead of swinging past it.
  float back = m_steer > 0.0f ? std::max(0.0f, m_steer - step) : std::min(0.0f, m_steer + step);
  SetSteer(scene, back);
}

bool CCar::WheelOnGround(int index) const {
  CRigidBody* wheel = GetWheelBody(index);
  return wheel && wheel->onGround;
}

// The caller must have checked WheelOnGround, since the wheel body is used without a test. Grip
// falls with steering and speed and reaches zero at full lock; sideways motion is the share of the
// travel along the axle, 0 when rolling straight and 1 when sliding sideways.
void CCar::TestSkid(qorScene* scene, int index, bool& anySkid) {
  CRigidBody* wheel = GetWheelBody(index);
  CWeather* weather = scene->GetWeather();
  const bool wet = weather && weather->GetRainLevel() >= 51;
  float grip = scene->GetScriptGlobal("skid") * (wet ? 0.8f : 1.0f) * (1.0f - std::fabs(m_steer) / m_tuning.maxSteer);
  bool skids = false;
  if (m_speed > 10.0f) {
    Vec3 axle = Row(wheel->GetTransform(), 0).Normalized();
    skids = grip - scene->GetScriptGlobal("skid1") * m_speed * 0.008f < std::fabs(Vec3Dot(axle, m_velocityDirection)) || m_handbrake;
  }
  float brake = m_handbrake ? 0.1f : 1.0f;
  // With a wheelFriction of 2 on a dry road, a gripping wheel gets 1.4 and a skidding one 0.1; the
  // handbrake cuts either to a tenth.
  wheel->friction = skids ? 0.05f * brake * m_tuning.wheelFriction : m_tuning.wheelFriction * brake * (wet ? 0.2f : 0.7f);
  Vec3 contact = wheel->GetTransform().GetTranslation() - Vec3(0.0f, 100.0f * wheel->shape->radius, 0.0f);
  CScriptSystem* host = scene->GetScriptSystem();
  if (!host) return;
  std::initializer_list<ScriptArg> args = {ObjectToHandle(this), index, contact.x, contact.y, contact.z};
  if (skids) {
    // m_skidding still holds last frame's state, because UpdateSkidSound changes it only after
    // both rear wheels are tested. Each wheel that starts to skid can therefore send its own
    // event.
    if (!m_skidding) host->CallEvent("wheel_SkidOn", args);
    host->CallEvent("wheel_Skid", args);
    anySkid = true;
  } else if (m_skidding) {
    host->CallEvent("wheel_SkidOff", args);
  }
}

void CCar::SetSkidding(qorScene* scene, bool on) {
  if (m_skidding == on) return;
  m_skidding = on;
  // Switching off only changes the flag; UpdateSkidSound then fades the sound out and closes it.
  if (!on) return;
  static const char* const kSkids[3] = {"Sounds\\car\\carskid.wav", "Sounds\\car\\carskid1.wav", "Sounds\\car\\carskid2.wav"};
  PlayObjectSound(scene, kSkids[std::rand() % 3], "CarSkid", GetWorldMatrix().GetTranslation(), 1, 0, 0);
  SetObjectSoundGain(scene, "CarSkid", 0.0f, 0);
  m_skidGain = 0.0f;
}

void CCar::UpdateSkidSound(qorScene* scene, bool anySkid) {
  SetSkidding(scene, anySkid);
  const float dt = scene->GetDT();
  if (m_skidding) {
    MoveObjectSound(scene, "CarSkid", GetWorldMatrix().GetTranslation(), 0);
    // The gain rises to full in a third of a second and falls away in a tenth.
    m_skidGain = std::min(1.0f, m_skidGain + 3.0f * dt);
  } else if (m_skidGain > 0.0f) {
    m_skidGain -= 10.0f * dt;
    if (m_skidGain <= 0.0f) {
      m_skidGain = 0.0f;
      CloseObjectSound(scene, "CarSkid", 0);
    }
  }
  if (m_skidGain > 0.0f) SetObjectSoundGain(scene, "CarSkid", m_skidGain, 0);
}

bool CCar::BrakeLightsOn(qorScene* scene) const {
  if (m_handbrake) return true;
  // A gap of more than 2 is needed, so small speed corrections don't flicker the lights. A
  // player's car must also have 'D' held, so merely coasting shows none.
  bool slowing = m_wheelSpeed >= 0.0f ? m_wheelSpeed - m_targetSpeed > 2.0f : m_targetSpeed - m_wheelSpeed > 2.0f;
  return slowing && (m_mode != kModePlayer || ActionHeld(scene, 'D'));
}

void CCar::CopyStateToParts(qorScene* scene, bool brakeLights) {
  // The lowest bit of the quarter-second count gives two flashes a second while the alarm runs.
  const bool blink = static_cast<int>(scene->GetElapsedTime() * 4.0f) & 1;
  for (CCarPart* part : GetParts()) {
    if (GetHealth() > 0.0f) part->SetFade(GetFade());
    part->carSpeed = m_speed;
    part->partState.lightsOn = m_alarmCountdown != 0 ? blink : m_headlightsOn;
    part->partState.sirenOn = m_sirenOn;
    part->partState.engineOn = m_engineRunning;
    // The timer is renewed while braking and not cleared here when braking ends.
    if (brakeLights) part->partState.brakeTimer = 0.5f;
    part->partState.carAcceleration = partState.carAcceleration;
    part->SetId(GetId());
  }
  qorShadowManager* shadows = scene->GetShadowManager();
  if (shadows && GetId() >= 0) shadows->SetCaster(GetId(), 0, this);
}

// --- Motors.

void CCar::ApplyDrive(qorScene* scene, int32_t mode) {
  UpdateEngineSound(scene);
  StreamEngineSound(scene);
  PushWheelsDown();
  if (!m_hasWheels) return;
  // Below 0.5 the car leans more than 60 degrees. Its wheels then get no drive, and the chassis
  // gets high friction so that it grinds to a halt instead of sliding.
  const bool tipped = UpAxis().y < 0.5f;
  GetChassis()->friction = tipped ? 100.0f : 0.0f;
  if (mode == kModeMotorsOff || tipped) {
    // A maximum force of zero lets the wheels turn freely whatever motor speed was set last.
    for (dJointID joint : m_joints) dJointSetHinge2Param(joint, dParamFMax2, 0);
    return;
  }
  DriveMotors(scene, mode);
  const float d = m_tuning.maxSpeed;
  m_wheelSpeed = std::clamp(m_wheelSpeed, -d, d);
  for (int i = 0; i < kWheels; ++i) {
    bool front = i == kFrontLeft || i == kFrontRight;
    // The handbrake works through the front motors: at a wheel speed of 20 they are asked for 6
    // with the base force, while the rear ones keep the full speed.
    bool braking = m_handbrake && front;
    dJointSetHinge2Param(m_joints[i], dParamVel2, braking ? 0.3f * m_wheelSpeed : m_wheelSpeed);
    dJointSetHinge2Param(m_joints[i], dParamFMax2, braking ? m_tuning.force : m_driveForce);
  }
}

void CCar::DriveMotors(qorScene* scene, int32_t) {
  const float c = m_tuning.force, d = m_tuning.maxSpeed;
  const bool player = m_mode == kModePlayer;
  if (std::fabs(m_targetSpeed) > 0.0001f) {
    if (player) {
      // The player's wheel speed closes a sixty-fourth of the gap each frame, which makes the
      // throttle build up gently.
      m_wheelSpeed += (m_targetSpeed - m_wheelSpeed) / 64.0f;
      m_forceTarget = c;
      m_driveForce += (c - m_driveForce) * 0.5f;
      return;
    }
    float target = m_targetSpeed;
    float sharpness = std::fabs(m_steer) / m_tuning.maxSteer;
    // A computer driver eases off in sharp turns above half the top speed: at 0.8 of full lock the
    // target is cut by a fifth, 40 becoming 32.
    if (sharpness > 0.75f && m_wheelSpeed > d / 2.0f) target *= 1.0f - 0.25f * sharpness;
    bool slowing = Slowing(m_wheelSpeed, target);
    m_wheelSpeed = stepTowards(m_wheelSpeed, target, slowing ? 16.0f : 128.0f);
    m_forceTarget = slowing ? 10.0f * c : c;
    m_driveForce = m_forceTarget;
    int frontDown = 2 + (WheelOnGround(kFrontLeft) ? 1 : 0) + (WheelOnGround(kFrontRight) ? 1 : 0);
    float l = std::min(1.0f, 0.05f * m_wheelSpeed);
    // Front wheels off the ground cost speed. From wheel speed 20 up, l is 1 and the factor is
    // 0.875 with both in the air, 0.9375 with one and 1 with none. At lower forward speeds the
    // loss is smaller.
    m_wheelSpeed *= 1.0f - l + (0.75f + static_cast<float>(frontDown) / 16.0f) * l;
    return;
  }
  if (player) {
    float step = 10.0f * scene->GetDT();
    // With no throttle a player's wheels lose 10 a second and stop at zero without reversing.
    m_wheelSpeed = m_wheelSpeed > 0.0f ? std::max(0.0f, m_wheelSpeed - step) : std::min(0.0f, m_wheelSpeed + step);
    m_forceTarget = c;
    m_driveForce += (c - m_driveForce) * (m_handbrake ? 0.5f : 0.25f);
    return;
  }
  // The force moves before its goal is reset below, so the first coasting frame still follows the
  // goal left by the driving.
  m_driveForce += (m_forceTarget - m_driveForce) / 8.0f;
  if (m_wheelSpeed != 0.0f) m_wheelSpeed = stepTowards(m_wheelSpeed, 0.0f, 32.0f);
  m_forceTarget = 2.0f * c;
}

void CCar::UpdateEngineSound(qorScene* scene) {
  if (!(m_engineRunning || m_sirenOn)) return;
  const Vec3 at = GetWorldMatrix().GetTranslation();
  if (distanceSquared(at, scene->GetCameraPosition()) >= kEngineHearingSquared) return;
  if (m_sirenOn) {
    m_sirenTimer -= scene->GetDT();
    m_enginePitch += (m_sirenPitch - m_enginePitch) / 16.0f;
    if (m_sirenTimer <= 0.0f) {
      // The siren picks a new pitch between 0.7 and 1.4 every one to two seconds, and the pitch
      // glides there by a sixteenth of the gap each frame.
      m_sirenTimer = 1.0f + static_cast<float>(std::rand() % 255) / 255.0f;
      m_sirenPitch = 0.7f + static_cast<float>(std::rand() % 255) * 0.7f / 255.0f;
    }
  } else {
    Vec3 velocity = GetChassis() ? GetChassis()->GetLinearVelocity() : Vec3();
    velocity.y = 0.0f;
    m_enginePitch = GearPitch(velocity.Length(), m_tuning.maxSpeed, m_targetSpeed < m_wheelSpeed);
  }
  SetObjectSoundPitch(scene, "Engine", m_enginePitch, m_carNumber);
  // With no target speed the share is 0, which also avoids the division. The gain thus runs from
  // 0.4 to 0.65 for other cars and from 0.6 to 0.9 for the player's.
  float g = m_targetSpeed != 0.0f ? std::min(1.0f, std::fabs(m_speed / m_targetSpeed)) : 0.0f;
  // The car's own mode: a player's car drives its motors through mode 2 as well.
  float gain = m_mode != kModePlayer ? 0.4f + 0.25f * g : 0.6f + 0.3f * g;
  SetObjectSoundGain(scene, "Engine", gain, m_carNumber);
}

void CCar::StreamEngineSound(qorScene* scene) {
  const Vec3 at = GetWorldMatrix().GetTranslation();
  float distance = distanceSquared(at, scene->GetCameraPosition());
  // The sound starts or closes only on the frame that crosses the hearing range.
  // m_lastCameraDistance holds a squared distance, like the limit.
  bool nearNow = distance < kEngineHearingSquared, nearBefore = m_lastCameraDistance < kEngineHearingSquared;
  if (nearNow && !nearBefore && (m_engineRunning || m_sirenOn)) {
    PlayObjectSound(scene, m_sirenOn ? "Sounds\\Car\\police.wav" : m_tuning.engineSound.c_str(), "Engine", at, 1,
                    m_carNumber, 0);
  } else if (!nearNow && nearBefore) {
    CloseObjectSound(scene, "Engine", m_carNumber);
  }
  m_lastCameraDistance = distance;
}

void CCar::PushWheelsDown() {
  if (!m_hasWheels || !(m_mode == kModePlayer || m_lockToSurface)) return;
  int rear = WheelOnGround(kRearLeft) + WheelOnGround(kRearRight);
  int front = WheelOnGround(kFrontLeft) + WheelOnGround(kFrontRight);
  // The push acts only when exactly one wheel of an axle touches, a car tipping to one side. A car
  // fully in the air or level on its wheels is left alone.
  if (rear != 1 && front != 1) return;
  for (int i = 0; i < kWheels; ++i) {
    if (!WheelOnGround(i)) GetWheelBody(i)->AddForce(Vec3(0.0f, -200.0f, 0.0f));
  }
}

Vec3 CCar::UpAxis() const { return Row(const_cast<CCar*>(this)->GetWorldMatrix(), 1).Normalized(); }

// --- Steering.

void CCar::ApplySteering(qorScene*) {
  if (!m_hasWheels) return;
  for (int i : {kFrontLeft, kFrontRight}) {
    dJointID joint = m_joints[i];
    float angle = static_cast<float>(dJointGetHinge2Angle1(joint));
    // High before low: the stops sit at 0 and 0 until the first turn, and low must never pass high.
    dJointSetHinge2Param(joint, dParamHiStop, m_tuning.maxSteer);
    dJointSetHinge2Param(joint, dParamLoStop, -m_tuning.maxSteer);
    // The motor turns at ten times the remaining angle, so 0.1 radians off asks for 1 radian a
    // second and the speed fades as the wheel arrives.
    dJointSetHinge2Param(joint, dParamVel, (m_steer - angle) * 10.0f);
  }
}

void CCar::SetSteer(qorScene* scene, float angle) {
  m_steer = std::clamp(angle, -m_tuning.maxSteer, m_tuning.maxSteer);
  ApplySteering(scene);
}

void CCar::SteerBy(qorScene* scene, float delta) {
  // The limit narrows with speed: with a maxSteer of 0.5 it is 0.45 at a standstill and 0.09 at
  // top speed. SetSteer, by contrast, allows the full angle.
  float limit = (1.0f - 0.8f * std::min(1.0f, std::max(0.0f, m_speed / m_tuning.maxSpeed))) * m_tuning.maxSteer * 0.9f;
  float steer = std::clamp(m_steer + delta, -limit, limit);
  // Steering this close to centre becomes 0.01 on the positive side, so this method never leaves
  // it at exactly zero.
  if (std::fabs(steer) < 0.01f) steer = 0.01f;
  m_steer = steer;
  ApplySteering(scene);
}
