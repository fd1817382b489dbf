// 100 balls dropped on flat ground, stepped 400 frames of 20 ms: once as the level steps its
// physics objects (pairs, contacts, joints, world step, each object taking its pose), once in
// bare ODE with its own collision (a hash space of spheres over a plane) and the same bodies,
// masses and contact surfaces. Two layouts: closer than their diameter, so that they jostle into
// one pile the solver takes as a whole, and apart, so that the pairs the level tests and
// rejects weigh most. Prints the milliseconds per step of each, their ratio and the mean height
// the balls came to rest at in each.
// Then 30 taxis driving on the same ground for 300 frames: the level with the cars' own updates
// (motors, steering, wheels, parts), against bare ODE with the same chassis and wheel bodies,
// hinge-2 joints and motor settings, its wheels colliding with a plane. Last the same taxis with
// 30 characters walking beside them to commanded points: bare ODE gives the same spheres the
// characters' walking force and damping.
// "physics_step traffic" runs the taxis and characters alone, for a profiler.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "ScratchFolder.h"
#include "core/CLevel.h"
#include "core/CommandRecord.h"
#include "core/qorScene.h"
#include "models/Taxi.h"
#include "physics/CCar.h"
#include "physics/CCharacter.h"
#include "physics/CGroundPlane.h"
#include "physics/CPhysicsObject.h"
#include "physics/CRigidBody.h"
#include "render/CPMTemplate.h"
#include "script/CScriptSystem.h"

namespace {

constexpr int kSide = 10, kBalls = kSide * kSide, kFrames = 400, kTrials = 5;
constexpr float kRadius = 50.0f;  // engine units
constexpr float kStep = 0.02f, kGravity = -9.81f, kERP = 0.2f, kCFM = 1e-5f;

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Side by side at staggered heights.
Vec3 startOf(int i, float spacing) {
  int row = i / kSide, column = i % kSide;
  return Vec3(spacing * column, 100.0f + 60.0f * ((row * 7 + column * 3) % 10), spacing * row);
}

class Ball : public CPhysicsObject {
 public:
  bool CreateBodies(qorScene*, CLevel* level) override {
    AdoptBody(new CRigidBody(level, kRadius, GetWorldMatrix(), 1.0f));
    return true;
  }
};

struct Result {
  double milliseconds;
  double outcome;  // the mean rest height of the balls (engine units), or the cars' mean speed
  double walkers = 0;  // the characters' mean speed
};

Result runLevel(qorScene& scene, float spacing) {
  CLevel level(&scene, "", "bench");
  CGroundPlane ground(&level);
  level.SetTerrain(&ground);
  std::vector<Ball*> balls;
  for (int i = 0; i < kBalls; ++i) {
    auto* ball = new Ball;
    Matrix4 start;
    start.Translation(startOf(i, spacing));
    ball->SetLocalMatrix(start);
    ball->InitialUpdate(&scene, &level);
    level.QueueObject(ball, true);
    level.ProcessPendingObjects(&scene);
    balls.push_back(ball);
  }
  double start = Seconds();
  for (int frame = 0; frame < kFrames; ++frame) {
    level.Update(&scene);
    level.UpdateObjects(&scene);
  }
  double elapsed = Seconds() - start;
  double height = 0;
  for (Ball* ball : balls) height += ball->GetLocalMatrix().GetTranslation().y;
  level.Clear();
  return {1000.0 * elapsed / kFrames, height / kBalls};
}

struct BareWorld {
  dWorldID world;
  dSpaceID space;
  dJointGroupID contacts;
};

void setSurface(dContact& contact, bool withGround) {
  if (withGround) {
    contact.surface.mode = dContactBounce;
    contact.surface.mu = 300.0 * std::fabs(contact.geom.normal[1]);
    contact.surface.bounce = 0.3;
    contact.surface.bounce_vel = 0.05;
    return;
  }
  contact.surface.mode = dContactSoftERP | dContactSoftCFM | dContactSlip1 | dContactSlip2;
  contact.surface.mu = 1e20;
  contact.surface.soft_erp = 0.5;
  contact.surface.soft_cfm = 0.3;
  contact.surface.slip1 = contact.surface.slip2 = 0.1;
}

void nearCallback(void* data, dGeomID a, dGeomID b) {
  auto* bare = static_cast<BareWorld*>(data);
  dContact contact{};
  if (!dCollide(a, b, 1, &contact.geom, sizeof contact)) return;
  dBodyID first = dGeomGetBody(a), second = dGeomGetBody(b);
  setSurface(contact, !first || !second);
  dJointID joint = dJointCreateContact(bare->world, bare->contacts, &contact);
  dJointAttach(joint, first, second);
}

Result runBareODE(float spacing) {
  BareWorld bare{dWorldCreate(), dHashSpaceCreate(nullptr), dJointGroupCreate(0)};
  dWorldSetERP(bare.world, kERP);
  dWorldSetCFM(bare.world, kCFM);
  dCreatePlane(bare.space, 0, 1, 0, 0);
  std::vector<dBodyID> bodies;
  for (int i = 0; i < kBalls; ++i) {
    dBodyID body = dBodyCreate(bare.world);
    Vec3 at = startOf(i, spacing) * 0.01f;
    dBodySetPosition(body, at.x, at.y, at.z);
    dMass mass;
    dMassSetZero(&mass);
    dMassSetSphere(&mass, 1, 2 * 0.01 * kRadius);
    dMassAdjust(&mass, 1);
    dBodySetMass(body, &mass);
    dGeomSetBody(dCreateSphere(bare.space, 0.01 * kRadius), body);
    bodies.push_back(body);
  }
  std::vector<Matrix4> poses(bodies.size());
  double start = Seconds();
  for (int frame = 0; frame < kFrames; ++frame) {
    dWorldSetGravity(bare.world, 0, kGravity, 0);
    dSpaceCollide(bare.space, &bare, nearCallback);
    dWorldStep(bare.world, kStep);
    dJointGroupEmpty(bare.contacts);
    // Each body's pose as a matrix to draw with, as the objects take theirs.
    for (size_t i = 0; i < bodies.size(); ++i) {
      const dReal* r = dBodyGetRotation(bodies[i]);
      const dReal* p = dBodyGetPosition(bodies[i]);
      for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) poses[i].m[row][column] = static_cast<float>(r[column * 4 + row]);
      poses[i].SetTranslation(Vec3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])) * 100.0f);
    }
  }
  double elapsed = Seconds() - start;
  double height = 0;
  for (const Matrix4& pose : poses) height += pose.GetTranslation().y;
  dSpaceDestroy(bare.space);
  dJointGroupDestroy(bare.contacts);
  dWorldDestroy(bare.world);
  return {1000.0 * elapsed / kFrames, height / kBalls};
}

constexpr int kCars = 30, kCarFrames = 300;
constexpr float kCarSpacing = 600.0f, kCarHeight = 90.0f;

// The taxi's files in the working directory.
void writeTaxi() {
  for (const contentgen::GeneratedFile& file : contentgen::TaxiFiles()) {
    std::string path = file.path;
    for (char& c : path) c = c == '\\' ? '/' : c;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << file.bytes;
  }
}

Vec3 carStart(int i) { return Vec3(kCarSpacing * float(i % 6), kCarHeight, kCarSpacing * float(i / 6)); }

constexpr int kWalkers = 30;
constexpr float kWalkForce = 25.0f, kWalkerRadius = 40.0f;

// In rows beside the cars, far enough apart that they walk without touching.
Vec3 walkerStart(int i) { return Vec3(-1000.0f - 300.0f * float(i % 6), 40.0f, 300.0f * float(i / 6)); }

// Into the level at the start, sent on its way towards -z.
template <typename Object>
Object* Place(qorScene& scene, CLevel& level, Object* object, const Vec3& at) {
  Matrix4 start;
  start.Translation(at);
  object->SetLocalMatrix(start);
  object->InitialUpdate(&scene, &level);
  level.QueueObject(object, true);
  level.ProcessPendingObjects(&scene);
  CommandRecord move;
  move.type = 1;
  move.position = at + Vec3(0, 0, -1e6f);
  object->OnCommand(&scene, kCommandRecord, &move);
  return object;
}

Result runLevelTraffic(qorScene& scene, int walkers) {
  CLevel level(&scene, "", "bench");
  CGroundPlane ground(&level);
  level.SetTerrain(&ground);
  CPMTemplate* model = scene.LoadTemplate("models\\taxi", &level, 0, false, true);
  std::vector<CCar*> cars;
  for (int i = 0; i < kCars; ++i) {
    auto* car = new CCar;
    car->SetTemplate(model);
    cars.push_back(Place(scene, level, car, carStart(i)));
  }
  std::vector<CCharacter*> characters;
  for (int i = 0; i < walkers; ++i) characters.push_back(Place(scene, level, new CCharacter, walkerStart(i)));
  double start = Seconds();
  for (int frame = 0; frame < kCarFrames; ++frame) {
    level.Update(&scene);
    level.UpdateObjects(&scene);
  }
  double elapsed = Seconds() - start;
  Result result{1000.0 * elapsed / kCarFrames, 0};
  for (CCar* car : cars) result.outcome += car->GetChassis()->GetLinearVelocity().Length() / kCars;
  for (CCharacter* character : characters) result.walkers += character->GetBody()->GetLinearVelocity().Length() / walkers;
  level.Clear();
  return result;
}

struct BareCar {
  dBodyID chassis;
  dBodyID wheels[4];
  dJointID joints[4];
};

void setWheelSurface(dContact& contact) {
  contact.surface.mode = dContactBounce;
  contact.surface.mu = 700.0 * std::fabs(contact.geom.normal[1]);
  contact.surface.bounce = 0.3;
  contact.surface.bounce_vel = 0.05;
}

// Walkers' spheres carry a null data pointer: they slide on the ground, as characters do.
void wheelCallback(void* data, dGeomID a, dGeomID b) {
  auto* bare = static_cast<BareWorld*>(data);
  dContact contact{};
  if (!dCollide(a, b, 1, &contact.geom, sizeof contact)) return;
  setWheelSurface(contact);
  if (dGeomGetData(a) == nullptr && dGeomGetData(b) == nullptr) contact.surface.mu = 0;
  dJointID joint = dJointCreateContact(bare->world, bare->contacts, &contact);
  dJointAttach(joint, dGeomGetBody(a), dGeomGetBody(b));
}

// The taxi's numbers: chassis mass 0.5 on its box, wheels of mass 1 and radius 32 at their links
// lowered by 20, force 20, the wheel speed driven up to 30 as the car's motors do.
Result runBareTraffic(int walkers) {
  BareWorld bare{dWorldCreate(), dHashSpaceCreate(nullptr), dJointGroupCreate(0)};
  dWorldSetERP(bare.world, kERP);
  dWorldSetCFM(bare.world, kCFM);
  dCreatePlane(bare.space, 0, 1, 0, 0);
  const Vec3 links[4] = {Vec3(78, -30, 140), Vec3(-78, -30, 140), Vec3(78, -30, -140), Vec3(-78, -30, -140)};
  const dReal steering[3] = {0, -1, 0}, axle[3] = {1, 0, 0};
  std::vector<BareCar> cars(kCars);
  for (int i = 0; i < kCars; ++i) {
    BareCar& car = cars[i];
    Vec3 at = carStart(i) * 0.01f;
    car.chassis = dBodyCreate(bare.world);
    dBodySetPosition(car.chassis, at.x, at.y, at.z);
    dMass mass;
    dMassSetBox(&mass, 1, 0.02 * 180, 0.01 * 262, 0.01 * 440);
    dMassAdjust(&mass, 0.5);
    dBodySetMass(car.chassis, &mass);
    for (int w = 0; w < 4; ++w) {
      Vec3 p = at + (links[w] - Vec3(0, 20, 0)) * 0.01f;
      car.wheels[w] = dBodyCreate(bare.world);
      dBodySetPosition(car.wheels[w], p.x, p.y, p.z);
      dMassSetSphere(&mass, 1, 2 * 0.32);
      dMassAdjust(&mass, 1);
      dBodySetMass(car.wheels[w], &mass);
      dGeomID wheel = dCreateSphere(bare.space, 0.32);
      dGeomSetBody(wheel, car.wheels[w]);
      dGeomSetData(wheel, &car);
      dJointID joint = dJointCreateHinge2(bare.world, nullptr);
      dJointAttach(joint, car.chassis, car.wheels[w]);
      dJointSetHinge2Anchor(joint, p.x, p.y, p.z);
      dJointSetHinge2Param(joint, dParamFMax, 20);
      dJointSetHinge2Axes(joint, steering, axle);
      dJointSetHinge2Param(joint, dParamSuspensionERP, 0.25);
      dJointSetHinge2Param(joint, dParamSuspensionCFM, 0.004);
      dJointSetHinge2Param(joint, dParamLoStop, 0);
      dJointSetHinge2Param(joint, dParamHiStop, 0);
      car.joints[w] = joint;
    }
  }
  std::vector<dBodyID> walkerBodies;
  for (int i = 0; i < walkers; ++i) {
    Vec3 at = walkerStart(i) * 0.01f;
    dBodyID body = dBodyCreate(bare.world);
    dBodySetPosition(body, at.x, at.y, at.z);
    dMass mass;
    dMassSetSphere(&mass, 1, 2 * 0.01 * kWalkerRadius);
    dMassAdjust(&mass, 1);
    dBodySetMass(body, &mass);
    dGeomSetBody(dCreateSphere(bare.space, 0.01 * kWalkerRadius), body);
    walkerBodies.push_back(body);
  }
  double start = Seconds();
  float wheelSpeed = 0;
  for (int frame = 0; frame < kCarFrames; ++frame) {
    wheelSpeed = std::min(30.0f, wheelSpeed + 0.5f);
    for (BareCar& car : cars)
      for (dJointID joint : car.joints) {
        dJointSetHinge2Param(joint, dParamVel2, wheelSpeed);
        dJointSetHinge2Param(joint, dParamFMax2, 20);
      }
    dWorldSetGravity(bare.world, 0, kGravity, 0);
    dSpaceCollide(bare.space, &bare, wheelCallback);
    dWorldStep(bare.world, kStep);
    dJointGroupEmpty(bare.contacts);
    // Each walker pushes towards its point and damps its walk across the ground.
    const dReal damping = std::max(0.0f, 1.0f - 25.0f * kStep);
    for (dBodyID body : walkerBodies) {
      dBodyAddForce(body, 0, 0, -kWalkForce);
      const dReal* v = dBodyGetLinearVel(body);
      dBodySetLinearVel(body, v[0] * damping, v[1], v[2] * damping);
    }
  }
  double elapsed = Seconds() - start;
  double walkerSpeed = 0;
  for (dBodyID body : walkerBodies) {
    const dReal* v = dBodyGetLinearVel(body);
    walkerSpeed += std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / walkers;
  }
  double speed = 0;
  for (BareCar& car : cars) {
    const dReal* v = dBodyGetLinearVel(car.chassis);
    speed += std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }
  dSpaceDestroy(bare.space);
  dJointGroupDestroy(bare.contacts);
  dWorldDestroy(bare.world);
  return {1000.0 * elapsed / kCarFrames, speed / kCars, walkerSpeed};
}

}  // namespace

constexpr char kUsage[] =
    "usage: physics_step [traffic]\n"
    "Balls, taxis and characters stepped by the level against bare ODE; \"traffic\" runs the taxis and characters alone.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 0, 1})) return *end;
  const bool trafficOnly = argc > 1 && std::string(argv[1]) == "traffic";
  // The scene's settings, its levels' logs and the taxi's files are the bench's own.
  ScratchFolder scratch("qor_bench_physics_step_");
  scratch.Enter();
  qorScene scene;
  CScriptSystem* host = scene.GetScriptSystem();
  host->SetGlobalNumber("G_GRAVITY", kGravity);
  host->SetGlobalNumber("ERP", kERP);
  host->SetGlobalNumber("CFM", kCFM);
  for (int i = 0; i < 400; ++i) scene.SmoothDT(kStep);
  std::printf("physics_step: %d balls, %d frames of %.0f ms (step %.3f s)\n", kBalls, kFrames, 1000 * kStep, scene.GetDT());
  for (float spacing : {90.0f, 130.0f}) {
    if (trafficOnly) break;
    // The best of alternating trials each, so that one disturbed trial decides nothing.
    Result level{1e9, 0}, bare{1e9, 0};
    for (int trial = 0; trial < kTrials; ++trial) {
      Result l = runLevel(scene, spacing), b = runBareODE(spacing);
      if (l.milliseconds < level.milliseconds) level = l;
      if (b.milliseconds < bare.milliseconds) bare = b;
    }
    std::printf("%s (%.0f apart):\n", spacing < 2 * kRadius ? "jostling" : "apart", spacing);
    std::printf("  level step and object updates: %.3f ms per step, rest at %.1f\n", level.milliseconds, level.outcome);
    std::printf("  bare ODE with its own collision: %.3f ms per step, rest at %.1f\n", bare.milliseconds, bare.outcome);
    std::printf("  ratio %.2f (goal at most 1.30)\n", level.milliseconds / bare.milliseconds);
  }
  writeTaxi();
  for (int walkers : {0, kWalkers}) {
    Result level{1e9, 0}, bare{1e9, 0};
    for (int trial = 0; trial < kTrials; ++trial) {
      Result l = runLevelTraffic(scene, walkers), b = runBareTraffic(walkers);
      if (l.milliseconds < level.milliseconds) level = l;
      if (b.milliseconds < bare.milliseconds) bare = b;
    }
    std::printf("%d taxis and %d characters, %d frames:\n", kCars, walkers, kCarFrames);
    std::printf("  level step and object updates: %.3f ms per step, mean speed %.2f, walkers %.2f\n",
                level.milliseconds, level.outcome, level.walkers);
    std::printf("  bare ODE, same bodies and joints: %.3f ms per step, mean speed %.2f, walkers %.2f\n",
                bare.milliseconds, bare.outcome, bare.walkers);
    std::printf("  ratio %.2f (goal at most 1.30)\n", level.milliseconds / bare.milliseconds);
  }
  return 0;
}
