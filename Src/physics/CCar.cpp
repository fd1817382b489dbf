// The car's making: tuning, chassis, parts, wheels and joints; its seats and the operations that
// characters, scripts and the traffic call.
#include "physics/CCar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/MathHelpers.h"
#include "core/ObjectSound.h"
#include "core/qorScene.h"
#include "physics/CRigidBody.h"
#include "platform/crt/CrtString.h"
#include "render/CDecalShadow.h"
#include "render/CPMTemplate.h"
#include "script/CScriptSystem.h"

namespace {

// Level units times this give physics units, so 250 becomes 2.5; dividing by it goes back, as the
// height measurement does with sphere radii.
constexpr float kToPhysics = 0.01f;

// The constructor raises it and the destructor leaves it alone, so a car's number is not given out
// again when the car goes.
int32_t g_carCounter = 0;

struct HingeHelper {
  const char* name;
  int32_t kind;
};

}  // namespace

CSceneObject* CreateCar() { return new (std::nothrow) CCar; }

int32_t CCar::GetCarCounter() { return g_carCounter; }

// The number is taken before the codes are made, and the codes are seeded from the raised counter:
// the first car has number 0 and seed 1.
CCar::CCar() {
  SetKind(kKindCar);
  m_carNumber = g_carCounter++;
  InitSecurityCode();
  SetHealth(100.0f);
  SetNumber("fuel", 1.0f);
}

// The decals go with the car; its parts leave the level with it, its joints go with the physics
// object.
CCar::~CCar() { ReturnDecalNumber(m_decalNumber); }

// The car stands in its own part list, so it is skipped here and leaves through the base class.
// GetParts returns a separate vector, which stays whole while the parts are being removed.
bool CCar::OnRemove(qorScene* scene) {
  for (CCarPart* part : GetParts()) {
    CLevel* level = part != this ? part->GetOwnerLevel() : nullptr;
    if (level && scene) scene->RemoveObjectFromLevel(part, level, 0);
  }
  return CCarPart::OnRemove(scene);
}

// Five random digits and the terminator fill a row of six characters. The second row is a copy, so
// the arming and disarming codes start out equal.
void CCar::InitSecurityCode() {
  std::srand(static_cast<unsigned>(g_carCounter));
  for (int i = 0; i < 5; ++i) m_securityCodes[0][i] = static_cast<char>('0' + std::rand() % 10);
  m_securityCodes[0][5] = '\0';
  std::copy(m_securityCodes[0], m_securityCodes[0] + 6, m_securityCodes[1]);
}

// The car itself must be skipped: it is one of its own parts, and this virtual call on it would
// come straight back here without end. The base class call then does the car's own share once.
bool CCar::SetUpdatable(bool updatable) {
  for (CCarPart* part : GetParts()) {
    if (part != this) part->SetUpdatable(updatable);
  }
  return CCarPart::SetUpdatable(updatable);
}

bool CCar::SetRenderable(bool renderable) {
  for (CCarPart* part : GetParts()) {
    if (part != this) part->SetRenderable(renderable);
  }
  return CCarPart::SetRenderable(renderable);
}

// Links whose object is gone are left out, so the result can be shorter than m_parts and positions
// in the two need not match. The cast holds because the building code puts only CCarPart objects
// and the car itself into the list.
const std::vector<CCarPart*> CCar::GetParts() const {
  std::vector<CCarPart*> parts;
  parts.reserve(m_parts.size());
  for (const ObjectLink& link : m_parts) {
    CSceneObject* object = link.Get();
    if (object && object->AsPhysicsObject()) parts.push_back(static_cast<CCarPart*>(object->AsPhysicsObject()));
  }
  return parts;
}

// The index is not checked and must lie between 0 and 3. Until m_hasWheels is set the answer is
// null even for wheel parts already made; those are then reached only through GetParts.
CCarPart* CCar::GetWheel(int index) const {
  if (!m_hasWheels) return nullptr;
  CSceneObject* object = m_wheels[index].Get();
  return object && object->AsPhysicsObject() ? static_cast<CCarPart*>(object->AsPhysicsObject()) : nullptr;
}

// Body 0 is the chassis and the wheels follow in index order, so wheel 2 is body 3 and needs at
// least four bodies. Adopting another body between them would shift each wheel after it.
CRigidBody* CCar::GetWheelBody(int index) const {
  return m_hasWheels && GetBodies().size() > static_cast<size_t>(index + 1) ? GetBodies()[index + 1] : nullptr;
}

// Either kind of slash ends the folder part, so "models\taxi" gives "taxi"; a name without a slash
// comes back whole.
std::string CCar::GetTitle() const {
  if (!GetTemplate()) return "";
  const std::string& name = GetTemplate()->GetName();
  size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// --- Building.

bool CCar::InitialUpdate(qorScene* scene, CLevel* level) {
  CCarPart::InitialUpdate(scene, level);
  if (CScriptSystem* host = scene->GetScriptSystem())
    host->CallEvent("car_InitialUpdate", {ObjectToHandle(this), GetTemplate() ? GetTemplate()->GetName() : ""});
  scene->GetSensor()->Register(this, false);
  scene->GetSensor()->Register(this, true);
  return true;
}

// The order matters: the chassis needs the tuned mass, the wheel parts need the tuned offset and
// drop, the wheel bodies need the parts, and the joints need the bodies. When it returns false for
// want of wheels, the chassis and the parts made so far stay in use.
bool CCar::CreateBodies(qorScene* scene, CLevel* level) {
  if (!GetTemplate()) return false;
  SetDefaults();
  RunCarSettings(scene);
  BuildChassis(level);
  int wheels = BuildParts(scene, level);
  level->ProcessPendingAdditions(scene);
  partKind = kBody;
  // The car enters its own list last, as the body part. Loops over the parts therefore reach it
  // too, which the siren test below relies on.
  m_parts.emplace_back(this);
  for (CCarPart* part : GetParts()) m_hasSirens = m_hasSirens || !part->partState.sirens.empty();
  // Without four wheels, or without a wheel to draw, the car is a body that does not drive.
  if (wheels < kWheels) {
    MeasureHeightOverWheels();
    LogMessage(scene->GetConsole(), "WARNING: some helpers could not be located, not enough helpers to build full car");
    return false;
  }
  // Must come before the wheel bodies are built: GetWheel and GetWheelBody answer null while this
  // is false, and the two building steps use their results unchecked.
  m_hasWheels = true;
  BuildWheelBodies(level);
  BuildJoints(level);
  MeasureHeightOverWheels();
  m_cameraPosition = GetWorldMatrix().GetTranslation();
  PlaceExits();
  SetGenNormals(true);
  return true;
}

// These values are the starting point for the script's answers, so this runs before
// RunCarSettings. The wheel mass of 1 replaces whatever the model's tuning held, and the camera
// starts at twice the model's radius.
void CCar::SetDefaults() {
  SetNumber("fuel", 1.0f);
  m_targetSpeed = m_wheelSpeed = m_forceTarget = m_driveForce = 0.0f;
  m_cameraPitch = kPi / 16.0f;
  pairsWithObjects = true;
  m_tuning = CarTuning::ForModel(GetTemplate()->GetName());
  m_tuning.cameraDistance = 2.0f * GetTemplate()->GetRadius();
  m_tuning.wheelMass = 1.0f;
}

// The script is given the current tuning and its answers come back in the same array and string.
// Without a script system, or when the call reports false, the tuning stays as it was.
void CCar::RunCarSettings(qorScene* scene) {
  CScriptSystem* host = scene->GetScriptSystem();
  CarTuning& t = m_tuning;
  float values[11] = {t.force, t.maxSpeed, t.suspension, t.mass, t.spare, t.maxSteer, t.wheelDrop, t.wheelTravel,
                      t.wheelMass, t.wheelFriction, t.wheelOffset};
  std::string sound = t.engineSound;
  if (host && host->CallEventKeeping("CarSettings",
                                     {GetTemplate()->GetName(), values[0], values[1], values[2], values[3], values[4],
                                      values[5], values[6], values[7], values[8], values[9], values[10], sound},
                                     values, sound)) {
    // Must list the fields in the same order as the values array above, since answer i is stored
    // through pointer i. A new setting has to be added to both, to the event's arguments and to
    // the three counts of 11.
    float* fields[11] = {&t.force, &t.maxSpeed, &t.suspension, &t.mass, &t.spare, &t.maxSteer, &t.wheelDrop,
                         &t.wheelTravel, &t.wheelMass, &t.wheelFriction, &t.wheelOffset};
    for (int i = 0; i < 11; ++i) {
      // Each answer is judged alone: a refused one leaves its own field unchanged and the others
      // are still taken. The warning counts from 1, so index 3, the mass, is reported as answer 4.
      if (CarTuning::HoldsSettingsAnswer(i, values[i])) {
        *fields[i] = values[i];
      } else {
        LogMessage(scene->GetConsole(), "Warning: CarSettings answer %d = %g is no number the physics holds, keeping %g",
                   i + 1, values[i], *fields[i]);
      }
    }
    t.engineSound = sound;
  }
  // Copied after the script has answered, so a top speed set by the script is also the default
  // one.
  t.defaultMaxSpeed = t.maxSpeed;
  t.KeepUsable();
}

// The chassis has to be the first body adopted, because GetChassis returns the front of the body
// list and GetWheelBody counts from it. The collision file is named after the model, as in
// "models\taxi.col".
void CCar::BuildChassis(CLevel* level) {
  auto* chassis = new CRigidBody(level, GetTemplate()->GetName() + ".col", GetWorldMatrix(), m_tuning.mass);
  chassis->friction = 0.0f;
  chassis->compound = false;
  chassis->owner = this;
  chassis->collides = true;
  AdoptBody(chassis);
  // The car takes its matrix back from the body, so that the drawn model and the chassis start
  // from the same place.
  CTemplateObject::SetLocalMatrix(chassis->GetTransform());
}

// Walks the model's helpers once and matches their names without regard to case. A wheel link
// makes a wheel part, and a hood, light, boot or door name makes a hinged part if its model loads.
// With no wheel model the count is 0, and CreateBodies then stops at a car that does not drive.
int CCar::BuildParts(qorScene* scene, CLevel* level) {
  static const char* const kWheelHelpers[kWheels] = {"PHYS_WHEEL_BL_LINK", "PHYS_WHEEL_BR_LINK", "PHYS_WHEEL_FL_LINK",
                                                     "PHYS_WHEEL_FR_LINK"};
  const std::string model = GetTemplate()->GetName();
  const bool reversed = CarTuning::ReversesHoodAndBoot(model);
  const bool doorsAboutX = CarTuning::DoorsTurnAboutX(model);
  CPMTemplate* wheel = scene->LoadTemplate(model + "\\wheel", level, 0, true, true);
  bool made[kWheels] = {};
  for (uint32_t i = 0; i < GetTemplate()->GetNumHelpers(); ++i) {
    const PMHelper& helper = GetTemplate()->GetHelpers()[i];
    // One byte longer than the helper's name field and zeroed, so a name that fills the field
    // completely still ends in a terminator.
    char name[kPMHelperNameSize + 1] = {};
    std::copy(helper.name, helper.name + kPMHelperNameSize, name);
    const Vec3 at(helper.position[0], helper.position[1], helper.position[2]);
    for (int w = 0; w < kWheels; ++w) {
      // A link named twice stands for one wheel, not for a missing other one.
      if (crt::stricmp(name, kWheelHelpers[w]) != 0 || !wheel || made[w]) continue;
      AddWheelPart(scene, level, w, at);
      made[w] = true;
    }
    CCarPart* part = nullptr;
    if (crt::stricmp(name, "hood") == 0) {
      // The hood opens by 60 degrees. A reversed model changes the sign of the angle and the axis
      // sense together; the boot below does the same from the opposite starting sign.
      part = AddHingedPart(scene, level, at, "\\hood", reversed ? -kPi / 3 : kPi / 3, kHood);
      if (part && reversed) part->partState.axisSense = false;
    } else if (crt::stricmp(name, "frontlights") == 0) {
      // The angle is 21 degrees. The covers share the hood's kind, so on a model with both,
      // FindPart(kHood) returns the one whose helper comes first.
      part = AddHingedPart(scene, level, at, "\\frontlights", 0.36651915f, kHood);
      if (part) {
        part->partState.popUpLights = true;
        part->partState.latched = part->partState.latchOnClose = part->partState.gravityBias = false;
      }
    } else if (crt::stricmp(name, "boot") == 0) {
      part = AddHingedPart(scene, level, at, "\\boot", reversed ? kPi / 3 : -kPi / 3, kBoot);
      if (part) part->partState.axisSense = reversed;
    } else if (crt::stricmp(name, "doorright") == 0) {
      part = AddHingedPart(scene, level, at, "\\doorright", -kPi / 3, kRightDoor);
      if (part) part->partState.turnsAboutY = !doorsAboutX;
    } else if (crt::stricmp(name, "doorleft") == 0) {
      // The left door opens against the right one, +60 degrees to its -60, except on models whose
      // doors turn about X, where both use -60.
      part = AddHingedPart(scene, level, at, "\\doorleft", doorsAboutX ? -kPi / 3 : kPi / 3, kLeftDoor);
      if (part) {
        part->partState.mirrored = true;
        part->partState.turnsAboutY = !doorsAboutX;
      }
    }
    if (part && crt::stricmp(model.c_str(), "models\\bus") == 0) part->partState.foldsLikeBusDoor = true;
  }
  return static_cast<int>(std::count(made, made + kWheels, true));
}

// The part's model sits in the car's model folder, as "models\taxi" plus "\hood". A model that
// does not load gives null and no part, which callers must test for.
CCarPart* CCar::AddHingedPart(qorScene* scene, CLevel* level, const Vec3& at, const char* suffix, float openAngle,
                              int32_t kind) {
  CPMTemplate* model = scene->LoadTemplate(GetTemplate()->GetName() + suffix, level, 0, true, true);
  if (!model) return nullptr;
  auto* part = new CCarPart;
  part->SetTemplate(model);
  part->SetGenNormals(true);
  part->EnableClipDistance(false);
  part->SetAnimation(0);
  part->SetFrame(0.0f);
  Matrix4 local;
  local.Translation(at);
  // The helper's position can serve as the local matrix unchanged because the car is the part's
  // parent, so the part follows the car.
  part->SetLocalMatrix(local);
  part->SetParent(this);
  part->pairsWithObjects = part->pairsWithWorld = false;
  part->partKind = kind;
  part->partState.openAngle = openAngle;
  level->QueueObject(part, true);
  part->InitialUpdate(scene, level);
  // Done after InitialUpdate, so that bodies made during it are switched off as well; the part is
  // there to be seen and swung, not to collide.
  part->DisableBodies();
  for (CRigidBody* body : part->GetBodies()) body->collides = false;
  m_parts.emplace_back(part);
  return part;
}

void CCar::AddWheelPart(qorScene* scene, CLevel* level, int index, const Vec3& helper) {
  Vec3 rest = helper;
  // A positive offset moves left wheels towards +x and right wheels towards -x: with an offset of
  // 5, a left helper at x 70 rests at 75 and a right one at -70 rests at -75.
  rest.x += (index == kRearRight || index == kFrontRight) ? -m_tuning.wheelOffset : m_tuning.wheelOffset;
  m_wheelRest[index] = rest;
  auto* wheel = new CCarPart;
  wheel->SetTemplate(scene->LoadTemplate(GetTemplate()->GetName() + "\\wheel", level, 0, true, true));
  wheel->SetGenNormals(true);
  wheel->EnableClipDistance(false);
  wheel->SetAnimation(0);
  wheel->SetFrame(0.0f);
  Matrix4 place;
  // Wheels get no parent, so this matrix is in world space: the rest point is lowered by the drop
  // in the car's own axes first, then carried through the car's matrix.
  place.Translation((rest - Vec3(0.0f, m_tuning.wheelDrop, 0.0f)).TransformCoord(GetWorldMatrix()));
  wheel->SetLocalMatrix(place);
  // The car's own wheel body carries the wheel: the part's body rests.
  wheel->pairsWithObjects = wheel->pairsWithWorld = false;
  wheel->partKind = kWheel;
  level->QueueObject(wheel, true);
  wheel->InitialUpdate(scene, level);
  wheel->DisableBodies();
  for (CRigidBody* body : wheel->GetBodies()) body->collides = false;
  m_wheels[index] = wheel;
  m_parts.emplace_back(wheel);
}

// Each body starts at its wheel part's world place, so the parts must already stand where
// AddWheelPart put them. Adopting in index order is what makes wheel i the body i + 1.
void CCar::BuildWheelBodies(CLevel* level) {
  for (int i = 0; i < kWheels; ++i) {
    CCarPart* wheel = GetWheel(i);
    CBoundingBox box;
    box.Set(wheel->GetTemplate()->GetBoxMin(), wheel->GetTemplate()->GetBoxMax());
    auto* body = new CRigidBody(level, box, wheel->GetWorldMatrix(), m_tuning.wheelMass, CRigidBody::kBuildSphereFromHeight);
    body->collides = false;
    body->friction = m_tuning.wheelFriction;
    body->owner = this;
    AdoptBody(body);
  }
}

void CCar::BuildJoints(CLevel* level) {
  // Both axes at once: set one by one, the second call finds them parallel on a fresh joint.
  const dReal steering[3] = {0, -1, 0}, axle[3] = {1, 0, 0};
  for (int i = 0; i < kWheels; ++i) {
    dJointID joint = dJointCreateHinge2(level->GetWorld(), nullptr);
    // The joint must be attached before its anchor and axes are set, because ODE stores those
    // relative to the attached bodies.
    dJointAttach(joint, GetChassis()->body, GetWheelBody(i)->body);
    // The position comes from ODE and is already in physics units, so the anchor, at the wheel's
    // centre, takes it without scaling.
    const dReal* p = dBodyGetPosition(GetWheelBody(i)->body);
    dJointSetHinge2Anchor(joint, p[0], p[1], p[2]);
    // Parameters without a 2 in their name act on the first axis of a hinge-2 joint, the steering
    // one; the axle has its own set.
    dJointSetHinge2Param(joint, dParamFMax, m_tuning.force);
    dJointSetHinge2Axes(joint, steering, axle);
    // A larger suspension value is stiffer: it raises the error correction and lowers the
    // softness. At 2 they are 0.5 and 0.002. The value must not be zero, since the next line
    // divides by it.
    dJointSetHinge2Param(joint, dParamSuspensionERP, 0.25f * m_tuning.suspension);
    dJointSetHinge2Param(joint, dParamSuspensionCFM, 0.004f / m_tuning.suspension);
    // With both stops at zero the steering axis has no play, so the wheels are built pointing
    // straight ahead, matching the zero steer set at the end.
    dJointSetHinge2Param(joint, dParamLoStop, 0);
    dJointSetHinge2Param(joint, dParamHiStop, 0);
    if (i == kRearLeft || i == kRearRight) dJointSetHinge2Param(joint, dParamVel, 1e20);
    m_joints[i] = joint;
    AdoptJoint(joint);
  }
  m_steer = 0.0f;
}

// From the bodies as built: each wheel hangs at its rest point lowered by the drop, a sphere. A
// car that does not drive lies on its chassis, or, without a collision file, on its model.
void CCar::MeasureHeightOverWheels() {
  // Lower than any real height, so the first wheel always replaces it.
  float height = -1e30f;
  if (m_hasWheels) {
    for (int i = 0; i < kWheels; ++i) {
      const float radius = GetWheelBody(i)->shape->radius / kToPhysics;
      // The largest result belongs to the wheel that hangs lowest. With a drop of 10, a radius of
      // 0.35 in physics units (35 here) and a rest y of -20, the height is 10 + 35 + 20 = 65.
      height = std::max(height, m_tuning.wheelDrop + radius - m_wheelRest[i].y);
    }
  } else {
    // The model's lowest point is the floor of the answer, and a chassis sphere that reaches lower
    // raises it: a box bottom at -40 gives 40, but a sphere of radius 0.5 centred at y -10 gives
    // 50 + 10 = 60.
    height = -GetTemplate()->GetBoxMin().y;
    for (const ShapeSphere& sphere : GetChassis()->shape->spheres)
      height = std::max(height, sphere.radius / kToPhysics - sphere.localCentre.y);
  }
  m_heightOverWheels = height;
}

// The helpers are read first because the doors replace only x and z; the exit's height stays the
// helper's. A left door whose far corner is at x 90, z 30 puts the driver's exit at x 140, z 55.
// On the right the maximum x is the door's inner side, so the step outwards is longer.
void CCar::PlaceExits() {
  CTemplateObject::GetHelper("Driver_outpt", m_driverExit, true);
  CTemplateObject::GetHelper("Passenger_outpt", m_passengerExit, true);
  if (CCarPart* door = FindPart(kLeftDoor)) {
    Vec3 max = door->GetTemplate()->GetBoxMax().TransformCoord(door->GetLocalMatrix());
    m_driverExit = Vec3(max.x + 50.0f, m_driverExit.y, max.z + 25.0f);
  }
  if (CCarPart* door = FindPart(kRightDoor)) {
    Vec3 max = door->GetTemplate()->GetBoxMax().TransformCoord(door->GetLocalMatrix());
    m_passengerExit = Vec3(max.x - 100.0f, m_passengerExit.y, max.z + 40.0f);
  }
}

// --- Seats.

bool CCar::GetHelper(const char* name, Vec3& position, bool local) {
  // The exits are kept in the car's own axes and carried into the world at each call, so they
  // follow a moving car. A local request skips them and gets the model's helper, without the
  // door's correction.
  if (!local && crt::stricmp(name, "Driver_outpt") == 0) {
    position = m_driverExit.TransformCoord(GetWorldMatrix());
    return true;
  }
  if (!local && crt::stricmp(name, "Passenger_outpt") == 0) {
    position = m_passengerExit.TransformCoord(GetWorldMatrix());
    return true;
  }
  return CTemplateObject::GetHelper(name, position, local);
}

// Setting the same driver again keeps the previous one. Each real change replaces it, an empty
// seat included: after A, nobody, then B, the previous driver is first A and then nobody.
void CCar::SetDriver(CSceneObject* driver) {
  CSceneObject* old = m_driver.Get();
  if (old != driver) m_previousDriver = old;
  m_driver = driver;
}

// The search follows the order of the model's helpers, with the car itself last, so the first of
// several parts of one kind wins.
CCarPart* CCar::FindPart(int32_t kind) const {
  for (CCarPart* part : GetParts()) {
    if (part->partKind == kind) return part;
  }
  return nullptr;
}

// --- Engine, siren, horn, alarm.

void CCar::StartEngine(qorScene* scene) {
  const Vec3 at = GetWorldMatrix().GetTranslation();
  if (GetNumber("fuel") <= 0.0f) {
    PlayObjectSound(scene, "Sounds\\car\\EngineWillNotStart.wav", "channel", at, 0, 1, 0);
    CallEvent(scene, "OutOfFuel", 0);
    return;
  }
  m_engineRunning = true;
  PlayObjectSound(scene, "Sounds\\car\\StartEngine.wav", "channel", at, 0, 1, 0);
  // The car's number tells its engine sound from those of other cars. The sound starts at once but
  // silent, with a gain of 0 and a low pitch.
  PlayObjectSound(scene, m_tuning.engineSound.c_str(), "Engine", at, 1, m_carNumber, 0);
  SetObjectSoundPitch(scene, "Engine", 0.4f, m_carNumber);
  SetObjectSoundGain(scene, "Engine", 0.0f, m_carNumber);
}

void CCar::StopEngine(qorScene* scene) {
  m_engineRunning = false;
  CloseObjectSound(scene, "Engine", m_carNumber);
}

// The siren takes over the engine's sound channel. Switching it off therefore closes that channel
// and starts the engine sound again if the engine is running. A repeated call returns early, so
// the siren does not start over.
void CCar::SetSiren(qorScene* scene, bool on) {
  if (!m_hasSirens || m_sirenOn == on) return;
  m_sirenOn = on;
  const Vec3 at = GetWorldMatrix().GetTranslation();
  if (on) {
    PlayObjectSound(scene, "Sounds\\car\\police.wav", "Engine", at, 1, m_carNumber, 0);
    return;
  }
  CloseObjectSound(scene, "Engine", m_carNumber);
  if (m_engineRunning) PlayObjectSound(scene, m_tuning.engineSound.c_str(), "Engine", at, 1, m_carNumber, 0);
}

void CCar::Horn(qorScene* scene) {
  const char* sound = std::rand() & 1 ? "Sounds\\car\\horn2.wav" : "Sounds\\car\\horn1.wav";
  PlayObjectSound(scene, sound, "channel", GetWorldMatrix().GetTranslation(), 0, 1, 0);
}

// An immediate call only clears the countdown and does not read the on flag. Otherwise the time
// restarts, and the countdown's sign tells switching on from switching off.
void CCar::SetAlarm(bool on, bool immediately) {
  if (immediately) {
    m_alarmCountdown = 0;
    return;
  }
  m_alarmTime = 0.0f;
  m_alarmCountdown = on ? 1 : -1;
}

// --- Target.

Vec3 CCar::FrontPoint() const {
  Vec3 front = (m_wheelRest[kFrontLeft] + m_wheelRest[kFrontRight]) * 0.5f;
  front.z += m_frontOffset;
  return front.TransformCoord(const_cast<CCar*>(this)->GetWorldMatrix());
}

// The start point lies 150 units behind the middle of the front wheels, in world space, so it
// stays put while the car drives on.
void CCar::ResetTarget(bool passed) {
  m_passedTarget = passed;
  Vec3 front = (m_wheelRest[kFrontLeft] + m_wheelRest[kFrontRight]) * 0.5f;
  front.z -= 150.0f;
  m_startPoint = front.TransformCoord(GetWorldMatrix());
}

// Height is ignored, so a target on a slope counts by its ground distance: 300 across and 400
// along give 500. The result is also kept in m_targetDistance.
float CCar::UpdateTargetDistance() {
  Vec3 to = m_targetPoint - FrontPoint();
  m_targetDistance = std::sqrt(to.x * to.x + to.z * to.z);
  return m_targetDistance;
}

// Sets top speed and takes the car out of any other mode. A slower approach needs SetTargetSpeed
// afterwards, which keeps the point; called before, its speed would be overwritten here.
void CCar::DriveTo(const Vec3& point) {
  m_targetPoint = point;
  m_targetSpeed = m_tuning.maxSpeed;
  m_mode = kModeTarget;
}

void CCar::SetTargetSpeed(float speed) {
  m_targetSpeed = speed;
  m_mode = kModeTarget;
}

// --- Parts.

void CCar::CloseAllParts() {
  // The parts snap shut without swinging, and their speed is cleared so that none carries on
  // moving.
  for (CCarPart* part : GetParts()) {
    part->partState.latched = true;
    part->partState.angle = part->partState.angularSpeed = 0.0f;
  }
}

void CCar::SetPartsLocked(bool locked) {
  for (CCarPart* part : GetParts()) part->partState.locked = locked;
}

// --- Spawn.

void CCar::Spawn(qorScene* scene, const Vec3& position, float angle) {
  CRigidBody* chassis = GetChassis();
  if (!chassis) return;
  // The same turn as the engine's y rotation: its rows are the columns of this one.
  dMatrix3 r;
  dRFromAxisAndAngle(r, 0, 1, 0, angle);
  auto place = [&r](CRigidBody* body, const Vec3& at) {
    // A body without an ODE body has nothing to place. Clearing both velocities below keeps motion
    // from before the spawn out of the new place.
    if (!body->body) return;
    dBodySetRotation(body->body, r);
    dBodySetPosition(body->body, at.x * kToPhysics, at.y * kToPhysics, at.z * kToPhysics);
    dBodySetLinearVel(body->body, 0, 0, 0);
    dBodySetAngularVel(body->body, 0, 0, 0);
    body->SyncFromDynamics();
  };
  place(chassis, position);
  m_startPoint = position;
  // Must come before the wheels are placed: their positions go through the car's world matrix,
  // which has to show the chassis' new place. The wheels then stand to the chassis as they did
  // when the joints were built.
  CTemplateObject::SetLocalMatrix(chassis->GetTransform());
  for (int i = 0; i < kWheels; ++i) {
    CRigidBody* wheel = GetWheelBody(i);
    if (wheel) place(wheel, (m_wheelRest[i] - Vec3(0.0f, m_tuning.wheelDrop, 0.0f)).TransformCoord(GetWorldMatrix()));
  }
  for (CCarPart* part : GetParts()) part->SetFade(0.0f);
  SetSteer(scene, 0.0f);
  m_targetSpeed = m_wheelSpeed = 0.0f;
  CallEvent(scene, "Spawn", 0);
  // Comes last, after all bodies are placed and the Spawn event has been called.
  EnableBodies();
}
