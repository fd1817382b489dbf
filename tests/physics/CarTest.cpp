// Cars built from the generated taxi (and copies of it under other model names) on the test
// ground, stepped at a fixed 20 ms: driving, stopping, steering, target points, skids, the
// hinged parts, the command words, explosion and restore, and cars that cannot be built whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../core/SoundTestUtil.h"
#include "../core/BackBufferPixels.h"
#include "PhysicsTestUtil.h"
#include "core/CComboMap.h"
#include "core/CommandRecord.h"
#include "core/ConsoleCommand.h"
#include "core/ObjectSound.h"
#include "core/OffscreenDevice.h"
#include "physics/CCar.h"

namespace {

// Drives generated cars through the physics and compares what they do with their tuning values.
// The fixture prepares a level with ground and a settled frame time; Insert or Spawned then makes
// a car, and the helpers send it text lines, console words or records through OnCommand. Frame and
// Run advance the simulation, after which tests read chassis speed, matrices, hinge states, log
// lines, sound levels or pixels. Scripts must be loaded before the insertion or frame that is to
// use them. Positions are in world units, while speeds and the wheel radius are in physics units.
constexpr float kWheelRadius = 0.32f;  // physics units, the taxi's wheels
constexpr float kStartHeight = 90.0f;  // the wheels just clear the ground

class CarTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    host = scene.GetScriptSystem();
    // The level comes before the ground, which is built on it; TearDown goes the other way round.
    RemakeLevelForCars();
    ground = std::make_unique<TestGround>(*level);
    // Repeats the frame time until its smoothing has settled on 0.02 s, the step by which Run
    // turns seconds into frames.
    for (int i = 0; i < 400; ++i) scene.SmoothDT(0.02f);
    WriteModel("taxi");
  }
  void TearDown() override {
    // Clears the cars out first, then frees the ground, and the level it stands on last.
    level->Clear();
    ground.reset();
    level.reset();
    PhysicsTest::TearDown();
  }

  void WriteModel(const std::string& name) { WriteCarModel(name); }
  // Puts the car in the level without a spawn command, which is enough for tests that read its
  // parts and values.
  CCar* Insert(const std::string& model, const Vec3& at = Vec3(0, kStartHeight, 0)) { return InsertCar(model, at); }
  CCar* Spawned(const std::string& model) {
    CCar* car = Insert(model);
    Text(car, "spawn 0 " + std::to_string(kStartHeight) + " 0 0");
    return car;
  }
  // OnCommand takes an untyped pointer, and the command code tells what it points to: characters
  // here, a ConsoleCommand or a CommandRecord in the next two helpers. Code and data have to
  // match.
  void Text(CCar* car, const std::string& line) { car->OnCommand(&scene, kCommandText, const_cast<char*>(line.c_str())); }
  void Console(CCar* car, std::vector<std::string> words) {
    ConsoleCommand command{std::move(words), true};
    car->OnCommand(&scene, kCommandConsole, &command);
  }
  void Record(CCar* car, CommandRecord& record) { car->OnCommand(&scene, kCommandRecord, &record); }
  // A record of type 1 carries the point the car is to drive to.
  void DriveTo(CCar* car, const Vec3& point) {
    CommandRecord record;
    record.type = 1;
    record.position = point;
    Record(car, record);
  }
  void Run(float seconds) {
    // The added 0.5 rounds to the nearest frame, so a quotient such as 24.9999 still gives 25
    // frames.
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) Frame();
  }
  static float Speed(const CCar* car) { return car->GetChassis()->GetLinearVelocity().Length(); }
  // The matrix's second row, with any scale removed. Its y is 1 for an upright car and 0 for one
  // on its side.
  static Vec3 Up(CCar* car) {
    const Matrix4& m = car->GetWorldMatrix();
    return Vec3(m.m[1][0], m.m[1][1], m.m[1][2]).Normalized();
  }
  // Cars face along negative z, so the third row is negated. An unturned car gives (0, 0, -1).
  static Vec3 Forward(CCar* car) {
    const Matrix4& m = car->GetWorldMatrix();
    return -Vec3(m.m[2][0], m.m[2][1], m.m[2][2]).Normalized();
  }

  CScriptSystem* host = nullptr;
  std::unique_ptr<TestGround> ground;
};

TEST_F(CarTest, TheTaxiIsBuiltWithItsPartsWheelsAndJoints) {
  CCar* car = Insert("models\\taxi");
  ASSERT_TRUE(car->HasWheels());
  // The chassis and four wheels; the doors, hood and boot have no body of their own.
  EXPECT_EQ(car->GetBodies().size(), 5u);
  for (int i = 0; i < CCar::kWheels; ++i) {
    ASSERT_NE(car->GetWheel(i), nullptr);
    EXPECT_EQ(dJointGetType(car->GetJoint(i)), dJointTypeHinge2);
  }
  for (int kind : {CCarPart::kHood, CCarPart::kBoot, CCarPart::kLeftDoor, CCarPart::kRightDoor, CCarPart::kBody})
    EXPECT_NE(car->FindPart(kind), nullptr) << kind;
  EXPECT_EQ(car->FindPart(CCarPart::kHood)->GetParent(), car);
  EXPECT_EQ(car->GetWheel(0)->GetParent(), nullptr);
  EXPECT_EQ(car->GetParts().size(), 9u);  // four hinged, four wheels, the car
  for (CCarPart* part : car->GetParts()) EXPECT_FLOAT_EQ(part->GetLODFactor(), 5.0f) << part->partKind;
  EXPECT_EQ(car->partState.headlights.size(), 2u);
  EXPECT_NE(car->GetExhaust(0), nullptr);
  EXPECT_EQ(car->GetExhaust(1), nullptr);
  EXPECT_EQ(car->GetEngineSound(), "Sounds\\car\\low.wav");
  // The left door's exit is moved beside the door.
  Vec3 exit;
  ASSERT_TRUE(car->GetHelper("Driver_outpt", exit, false));
  EXPECT_GT(exit.x - car->GetWorldMatrix().GetTranslation().x, 90.0f);
}

TEST_F(CarTest, TuningComesFromTheTableThenCarSettingsAndTheSpeedWords) {
  WriteModel("sedan");
  WriteModel("concept");
  // Made while no CarSettings function is loaded, so these are the plain table values.
  CCar* sedan = Insert("models\\sedan");
  EXPECT_FLOAT_EQ(sedan->GetTuning().force, 20);
  EXPECT_FLOAT_EQ(sedan->GetTuning().maxSpeed, 45);
  EXPECT_FLOAT_EQ(sedan->GetTuning().mass, 0.5f);
  EXPECT_FLOAT_EQ(sedan->GetTuning().maxSteer, 0.7f);
  EXPECT_FLOAT_EQ(sedan->GetTuning().wheelDrop, 20);
  EXPECT_FLOAT_EQ(sedan->GetTuning().wheelTravel, 30);
  EXPECT_EQ(sedan->GetEngineSound(), "Sounds\\car\\med.wav");
  EXPECT_FLOAT_EQ(Insert("models\\concept", Vec3(1000, kStartHeight, 0))->GetTuning().mass, 50);

  // Only what the script returns changes; nil keeps the value.
  const char* settings =
      "function CarSettings(m, c, d) return 33, 55, nil, nil, nil, nil, nil, nil, nil, nil, nil, 'Sounds\\\\car\\\\x.wav' end";
  ASSERT_EQ(host->RunBuffer(&scene, settings, std::strlen(settings), nullptr), 0);
  // Asks the script for twelve answers: 33 and 55 come first, nine are nil and the twelfth is the
  // sound. The mass and friction checked below must therefore still be the table's.
  CCar* tuned = Insert("models\\sedan", Vec3(-1000, kStartHeight, 0));
  EXPECT_FLOAT_EQ(tuned->GetTuning().force, 33);
  EXPECT_FLOAT_EQ(tuned->GetTuning().maxSpeed, 55);
  EXPECT_FLOAT_EQ(tuned->GetTuning().defaultMaxSpeed, 55);
  EXPECT_FLOAT_EQ(tuned->GetTuning().mass, 0.5f);
  EXPECT_FLOAT_EQ(tuned->GetTuning().wheelFriction, 700);
  EXPECT_EQ(tuned->GetEngineSound(), "Sounds\\car\\x.wav");
  // Nothing set a camera distance, so it follows from the model's size.
  EXPECT_FLOAT_EQ(tuned->GetTuning().cameraDistance, 2 * tuned->GetTemplate()->GetRadius());

  struct Case {
    const char* lines[2];
    float maxSpeed;
  };
  // The speed is the default times the factor: 60 x 0.5 = 30. A product of zero becomes 0.01,
  // whichever of the two was zero.
  for (const Case& c : {Case{{"defmaxspd 60", "maxspd 0.5"}, 30.0f}, Case{{"defmaxspd 60", "maxspd 0"}, 0.01f},
                        Case{{"defmaxspd 0", "maxspd 1"}, 0.01f}}) {
    for (const char* line : c.lines) Text(sedan, line);
    EXPECT_FLOAT_EQ(sedan->GetTuning().maxSpeed, c.maxSpeed) << c.lines[0] << ", " << c.lines[1];
  }

  // Answers that are no finite number, or past what the solver holds (a suspension whose ERP
  // passes 1, lengths past 1e7), keep the car's values from before the event, each with one
  // line; the engine's pitch and the solver take the car as it is.
  const char* unusable = "function CarSettings() return 1/0, 0/0, 5, -1/0, nil, 0/0, 2e7, 0/0, 0/0, 1/0, 1e15 end";
  // Of these eleven answers the fifth is nil and passes silently; the other ten are refused, which
  // makes the ten warnings counted below.
  ASSERT_EQ(host->RunBuffer(&scene, unusable, std::strlen(unusable), nullptr), 0);
  CCar* kept = Insert("models\\sedan", Vec3(0, kStartHeight, 2000));
  const CarTuning& t = kept->GetTuning();
  const CarTuning table = CarTuning::ForModel("models\\sedan");
  // Compared exactly: a kept value is a plain copy, and a NaN that slipped in would equal nothing.
  for (auto field : {&CarTuning::force, &CarTuning::maxSpeed, &CarTuning::suspension, &CarTuning::mass,
                     &CarTuning::maxSteer, &CarTuning::wheelDrop, &CarTuning::wheelTravel, &CarTuning::wheelMass,
                     &CarTuning::wheelFriction, &CarTuning::wheelOffset})
    EXPECT_EQ(t.*field, table.*field);
  const auto& lines = scene.GetConsole()->GetLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("Warning: CarSettings answer "); }),
            10);
  EXPECT_EQ(Logged("Warning: CarSettings answer 11 = 1e+15 is no number the physics holds, keeping 0"), 1);
  Text(kept, "StartEngine");
  DriveTo(kept, Vec3(0, 0, -3000));
  Run(0.5f);
  EXPECT_TRUE(std::isfinite(kept->GetWorldMatrix().GetTranslation().y));
}

TEST_F(CarTest, SecurityCodesFollowTheCarCounter) {
  // Read before the insertion, which takes this number for the car and advances the counter.
  int32_t counter = CCar::GetCarCounter();
  CCar* car = Insert("models\\taxi");
  // Repeats the car's own steps: seed with its number plus one, then take five digits. Both codes
  // are the same five. Seeding after the insertion keeps the car's own use of rand from disturbing
  // the sequence.
  std::srand(static_cast<unsigned>(counter + 1));
  std::string expected;
  for (int i = 0; i < 5; ++i) expected += static_cast<char>('0' + std::rand() % 10);
  EXPECT_EQ(car->GetCarNumber(), counter);
  EXPECT_EQ(std::string(car->GetArmingCode()), expected);
  EXPECT_EQ(std::string(car->GetDisarmingCode()), expected);
}

TEST_F(CarTest, SpawnTurnsTheCarAboutYAndHangsTheWheelsBelowTheirAnchors) {
  CCar* car = Insert("models\\taxi");
  // The words are x, y, z and the angle in radians, here about a quarter turn. No frame runs
  // before the checks, so nothing has fallen or rolled yet.
  Text(car, "spawn 100 0 200 1.57");
  Matrix4 expected;
  expected.RotationY(1.57f);
  const Matrix4& world = car->GetWorldMatrix();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(world.m[r][c], expected.m[r][c], 1e-4f) << r << c;
  EXPECT_NEAR(world.GetTranslation().x, 100, 0.01f);
  EXPECT_NEAR(world.GetTranslation().z, 200, 0.01f);
  for (int i = 0; i < CCar::kWheels; ++i) {
    // The rest position is relative to the car, so the car's matrix carries it into the world. The
    // wheel hangs straight below by wheelDrop, with x and z unchanged.
    Vec3 anchor = car->GetWheelRest(i).TransformCoord(world);
    Vec3 wheel = car->GetWheelBody(i)->GetTransform().GetTranslation();
    EXPECT_NEAR(wheel.y, anchor.y - car->GetTuning().wheelDrop, 0.01f) << i;
    EXPECT_NEAR(wheel.x, anchor.x, 0.01f) << i;
    EXPECT_NEAR(wheel.z, anchor.z, 0.01f) << i;
  }
}

// The default car ramps its wheels to D in D / 0.5 frames (1.8 s) and the chassis follows at
// D times the wheel radius; "stop" locks the wheels.
TEST_F(CarTest, TheDefaultCarReachesItsTopSpeedAndStopsOnStop) {
  WriteModel("sedan");
  CCar* car = Spawned("models\\sedan");
  // So far away that the car neither arrives nor slows for its target during the test.
  DriveTo(car, Vec3(0, 0, -1e6f));
  Run(3.5f);
  // With the sedan's 45 this is 45 x 0.32 = 14.4, and the tolerance of 5 % is 0.72.
  const float top = car->GetTuning().maxSpeed * kWheelRadius;
  EXPECT_NEAR(Speed(car), top, 0.05f * top);
  // A second reading one second later shows that the speed holds and was not just passed through.
  Run(1.0f);
  EXPECT_NEAR(Speed(car), top, 0.05f * top);
  EXPECT_GT(Up(car).y, 0.9f);
  Text(car, "stop");
  float stoppedAfter = -1;
  // Allows 150 frames, or 3 s. The time stays at -1 until the car stands, which also ends the
  // loop.
  for (int frame = 1; frame <= 150 && stoppedAfter < 0; ++frame) {
    Frame();
    if (Speed(car) < 0.05f) stoppedAfter = 0.02f * frame;
  }
  EXPECT_GT(stoppedAfter, 0.0f) << "still at " << Speed(car);
  EXPECT_GT(Up(car).y, 0.9f);
  EXPECT_TRUE(std::isfinite(car->GetWorldMatrix().GetTranslation().x));
}

TEST_F(CarTest, TheHeavyConceptAcceleratesMoreSlowly) {
  WriteModel("sedan");
  WriteModel("concept");
  CCar* sedan = Spawned("models\\sedan");
  CCar* heavy = Insert("models\\concept");
  // The cars run 2000 apart, each with a target straight ahead, so they do not meet and neither
  // has to steer.
  Text(heavy, "spawn 2000 90 0 0");
  DriveTo(sedan, Vec3(0, 0, -1e6f));
  DriveTo(heavy, Vec3(2000, 0, -1e6f));
  // Both wheel ramps end after 1.8 s (D / 0.5 frames); the light car is at its top speed by
  // then, the concept, a hundred times heavier, not much past half of its own.
  Run(1.9f);
  // Each speed is taken as a part of that car's own top speed, so different limits do not matter.
  EXPECT_GT(Speed(sedan) / (sedan->GetTuning().maxSpeed * kWheelRadius), 0.9f);
  EXPECT_LT(Speed(heavy) / (heavy->GetTuning().maxSpeed * kWheelRadius), 0.75f);
  Run(2.0f);
  EXPECT_NEAR(Speed(heavy), heavy->GetTuning().maxSpeed * kWheelRadius, 0.05f * heavy->GetTuning().maxSpeed * kWheelRadius);
}

TEST_F(CarTest, SteeringTurnsTheCarTowardsATargetToItsSide) {
  CCar* car = Spawned("models\\taxi");
  // The car starts out facing -z, so this target is mostly to its side, towards -x.
  DriveTo(car, Vec3(-4000, 0, -1500));
  Run(6.0f);
  // An x of -0.5 means at least 30 degrees of turn. The next check wants the car to have travelled
  // that way too, and the last that it did not tip over in the bend.
  EXPECT_LT(Forward(car).x, -0.5f);
  EXPECT_LT(car->GetWorldMatrix().GetTranslation().x, -500.0f);
  EXPECT_GT(Up(car).y, 0.5f);
}

TEST_F(CarTest, ACarDrivenToATargetPointPassesIt) {
  CCar* car = Spawned("models\\taxi");
  const Vec3 target(1000, 0, -3000);
  DriveTo(car, target);
  float distance = -1;
  // At most 1000 frames, or 20 s, for about 3160 units. The distance is taken in the frame that
  // first reports the pass, before the car drives on.
  for (int frame = 0; frame < 1000 && distance < 0; ++frame) {
    Frame();
    if (car->HasPassedTarget()) distance = car->UpdateTargetDistance();
  }
  ASSERT_GE(distance, 0.0f) << "never passed; at " << car->GetWorldMatrix().GetTranslation().x << ", "
                            << car->GetWorldMatrix().GetTranslation().z;
  EXPECT_LT(distance, 300.0f);
}

TEST_F(CarTest, APlayerCarFastOnItsRearWheelsRaisesTheSkidEvents) {
  WriteModel("sedan");
  const char* script =
      "skid_on, skid = 0, 0\n"
      "function wheel_SkidOn(car, wheel, x, y, z) skid_on = skid_on + 1 end\n"
      "function wheel_Skid(car, wheel, x, y, z) skid = skid + 1 end\n"
      "skid1 = 1\n";
  ASSERT_EQ(host->RunBuffer(&scene, script, std::strlen(script), nullptr), 0);
  CCar* car = Spawned("models\\sedan");
  // The car gets up to speed under its own control; the player takes over only after that, already
  // fast.
  DriveTo(car, Vec3(0, 0, -1e6f));
  Run(3.0f);
  ASSERT_GT(Speed(car), 10.0f);
  Console(car, {"control", "sedan"});
  EXPECT_EQ(car->GetMode(), CCar::kModePlayer);
  // A single frame is enough for both events. The counts may exceed one because the wheels report
  // separately.
  Frame();
  EXPECT_GE(host->GetGlobalNumber("skid_on"), 1.0f);
  EXPECT_GE(host->GetGlobalNumber("skid"), 1.0f);
  EXPECT_TRUE(car->IsSkidding());
}

TEST_F(CarTest, APlayersCarOutOfControlKeepsTheLastSteeringSpeedWhenTheNextIsNoNumber) {
  WriteModel("sedan");
  CCar* car = Spawned("models\\sedan");
  DriveTo(car, Vec3(0, 0, -1e6f));
  Run(1.0f);
  Console(car, {"control", "sedan"});
  ASSERT_EQ(car->GetMode(), CCar::kModePlayer);
  const std::string steer = "steer = 2";
  ASSERT_EQ(host->RunBuffer(&scene, steer.data(), steer.size(), nullptr), 0);
  // Lets the car take in the 2 before it is replaced, so there is a last good steering speed to
  // keep.
  Frame();
  // 0/0 is NaN in Lua.
  const std::string noNumber = "steer = 0/0";
  ASSERT_EQ(host->RunBuffer(&scene, noNumber.data(), noNumber.size(), nullptr), 0);
  Text(car, "outofcontrol 1");
  // Fifty frames read the bad value, yet the log must hold one warning and not fifty.
  Run(1.0f);
  EXPECT_TRUE(std::isfinite(car->GetSteer()));
  EXPECT_TRUE(std::isfinite(car->GetWorldMatrix().GetTranslation().x));
  const auto& lines = scene.GetConsole()->GetLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("Warning: steer = "); }), 1);
}

TEST_F(CarTest, ControlGivesThePlayerEveryCarOfThatTitleAndStopsTheOthers) {
  WriteModel("bus");
  CCar* bus1 = Insert("models\\bus");
  CCar* bus2 = Insert("models\\bus", Vec3(1000, kStartHeight, 0));
  CCar* taxi = Insert("models\\taxi", Vec3(-1000, kStartHeight, 0));
  CommandRecord speed;
  speed.type = 2;
  speed.value = 20;
  // Gives the taxi a target speed of 20, so the zero below shows that the command stopped it.
  Record(taxi, speed);
  // All three cars get the same words and compare the title with their own, ignoring case.
  for (CCar* car : {bus1, bus2, taxi}) Console(car, {"control", "BUS"});
  EXPECT_TRUE(bus1->IsPlayerControlled());
  EXPECT_TRUE(bus2->IsPlayerControlled());
  EXPECT_FALSE(taxi->IsPlayerControlled());
  EXPECT_EQ(taxi->GetMode(), CCar::kModeTarget);
  EXPECT_EQ(taxi->GetTargetSpeed(), 0.0f);
  // The bus folds its doors instead of swinging them.
  EXPECT_TRUE(bus1->FindPart(CCarPart::kLeftDoor)->partState.foldsLikeBusDoor);
}

TEST_F(CarTest, RecordsAnswerWithTheCarsValues) {
  CCar* car = Insert("models\\taxi");
  struct Case {
    int32_t type;
    float value;
  };
  for (const Case& c : {Case{4, 30.0f}, Case{5, 0.7f}}) {
    // The car writes its answer into the record it was asked with, so each question gets a fresh
    // one.
    CommandRecord record;
    record.type = c.type;
    Record(car, record);
    EXPECT_FLOAT_EQ(record.value, c.value) << c.type;
  }
  CommandRecord rest;
  rest.type = 9;
  Record(car, rest);
  EXPECT_EQ(rest.position, car->GetWheelRest(CCar::kFrontRight));
  CommandRecord flags;
  flags.type = 14;
  flags.value = 6;
  Record(car, flags);
  // Type 14 stores a value in the car and type 13 asks for it.
  flags.type = 13;
  Record(car, flags);
  EXPECT_FLOAT_EQ(flags.value, 6);
}

TEST_F(CarTest, DoorsSwingOpenStopAtTheirLimitAndLatchWhenShut) {
  CCar* car = Spawned("models\\taxi");
  Run(0.5f);
  CCarPart* door = car->FindPart(CCarPart::kLeftDoor);
  // A reference to the live state, so the checks see what later commands and frames change.
  CarPartState& state = door->partState;
  EXPECT_TRUE(state.latched);
  Text(car, "open leftdoor");
  EXPECT_FALSE(state.latched);
  Run(1.0f);
  // Exactly equal: the swing is cut off at the limit, not left slightly past it.
  EXPECT_FLOAT_EQ(state.angle, state.openAngle);
  EXPECT_EQ(state.angularSpeed, 0.0f);
  EXPECT_FALSE(state.IsNotYetOpen());
  Text(car, "close leftdoor");
  Run(1.0f);
  EXPECT_TRUE(state.latched);
  EXPECT_FLOAT_EQ(state.angle, state.closedAngle);
  // The right door opens to a negative angle: the swing keeps its sign on the way.
  CarPartState& right = car->FindPart(CCarPart::kRightDoor)->partState;
  Text(car, "open rightdoor");
  Frame();
  EXPECT_LT(right.angle, 0.0f);
  EXPECT_GT(right.angle, -1.1f);
}

TEST_F(CarTest, ADoorLeftSwingingWithoutAccelerationComesToRest) {
  CCar* car = Spawned("models\\taxi");
  CarPartState& state = car->FindPart(CCarPart::kLeftDoor)->partState;
  // Sets up a slow swing by hand: free of its latch, without gravity, and moving so little that it
  // should stop.
  state.latched = false;
  state.gravityBias = false;
  state.angle = 0.5f;
  state.angularSpeed = 0.015f;
  // One update adds the speed as it is, 0.5 + 0.015 = 0.515, and then clears it. The door rests
  // where it got to and does not spring back.
  car->FindPart(CCarPart::kLeftDoor)->UpdateHinge(&scene);
  EXPECT_EQ(state.angularSpeed, 0.0f);
  EXPECT_NEAR(state.angle, 0.515f, 1e-6f);
}

TEST_F(CarTest, ExplodedPartsFlyThenRestoreReturnsThemWhole) {
  CCar* car = Spawned("models\\taxi");
  Run(0.5f);
  CCarPart* hood = car->FindPart(CCarPart::kHood);
  // A copy taken before the explosion, to compare with after the restore; the radius below is kept
  // for the same reason.
  Matrix4 local = hood->GetLocalMatrix();
  float radius = car->GetWheelBody(0)->shape->radius;
  Text(car, "ExplodeParts");
  // Health is set to zero separately so that the restore has something to bring back to 100.
  car->SetHealth(0);
  EXPECT_EQ(hood->GetParent(), nullptr);
  // The wheel spheres shrink to 0.1 while the car is wrecked.
  EXPECT_FLOAT_EQ(car->GetWheelBody(0)->shape->radius, 0.1f);
  float y0 = hood->GetLocalMatrix().GetTranslation().y;
  Frame();
  float y1 = hood->GetLocalMatrix().GetTranslation().y;
  Frame();
  float y2 = hood->GetLocalMatrix().GetTranslation().y;
  // The difference of two steps leaves out the launch speed: whatever the hood rises in one frame,
  // it rises 10 less in the next, for example 30 and then 20.
  EXPECT_NEAR((y2 - y1) - (y1 - y0), -10.0f, 1e-3f);
  // After about two seconds the flying part is fading out, and the restore has to work from that
  // state.
  Run(2.1f);
  EXPECT_EQ(hood->GetFadeDirection(), -1);
  Text(car, "restore");
  EXPECT_EQ(hood->GetParent(), car);
  // All sixteen elements, so a hood returned to the right place but turned or scaled would fail.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(hood->GetLocalMatrix().m[r][c], local.m[r][c]);
  EXPECT_FLOAT_EQ(car->GetWheelBody(0)->shape->radius, radius);
  EXPECT_FLOAT_EQ(car->GetHealth(), 100.0f);
}

// A body with three wheel links, one with four links but no wheel model, and one whose four
// links name the rear left wheel twice.
TEST_F(CarTest, ACarThatCannotHaveFourWheelsStandsStillWithoutCrashing) {
  std::vector<contentgen::ModelHelper> three = {{"PHYS_WHEEL_BL_LINK", Vec3(70, -30, 120)},
                                                {"PHYS_WHEEL_BR_LINK", Vec3(-70, -30, 120)},
                                                {"PHYS_WHEEL_FL_LINK", Vec3(70, -30, -120)}};
  std::vector<contentgen::ModelHelper> four = three;
  four.push_back({"PHYS_WHEEL_FR_LINK", Vec3(-70, -30, -120)});
  std::vector<contentgen::ModelHelper> twice = four;
  // Replaces the rear right link, which leaves four links but three different wheels.
  twice[1] = {"PHYS_WHEEL_BL_LINK", Vec3(70, -30, 100)};
  // Writes a box as the visible model and a cube as its collision shape, with the given links. The
  // wheel model is a separate file, which the loop below leaves out for nowheels.
  auto body = [](const std::string& name, const std::vector<contentgen::ModelHelper>& helpers) {
    std::vector<uint8_t> bytes = EncodePMFile(contentgen::ToPMModel(contentgen::Box(Vec3(-80, 0, -200), Vec3(80, 80, 200)), "crate", helpers));
    WriteFile("models/" + name + ".pm", std::string(bytes.begin(), bytes.end()));
    WriteCollisionFile("models/" + name + ".col", {Cube(40, Vec3(0, 40, 0))});
  };
  body("trike", three);
  body("nowheels", four);
  body("twinlink", twice);
  std::vector<uint8_t> wheel = EncodePMFile(contentgen::ToPMModel(contentgen::Box(Vec3(-10, -30, -30), Vec3(10, 30, 30)), "crate"));
  for (const char* model : {"trike", "twinlink"})
    WriteFile("models/" + std::string(model) + "/wheel.pm", std::string(wheel.begin(), wheel.end()));
  const std::string warning = "WARNING: some helpers could not be located, not enough helpers to build full car";
  for (const char* model : {"models\\trike", "models\\nowheels", "models\\twinlink"}) {
    // Ties the new model name to CreateCar, so that Insert makes a car of it.
    scene.RegisterModelFactory(model, CreateCar);
    // The log keeps the lines of earlier cars, so the test looks for one more than before.
    const long warned = Logged(warning);
    CCar* car = Insert(model);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(Logged(warning), warned + 1) << model;
    EXPECT_FALSE(car->HasWheels()) << model;
    EXPECT_EQ(car->GetBodies().size(), 1u) << model;
    // It lies on its one chassis sphere, of half the cube's diagonal about y = 40.
    EXPECT_NEAR(car->GetHeightOverWheels(), 40.0f * std::sqrt(3.0f) - 40.0f, 0.01f) << model;
    // Driving, exploding and restoring normally work on the wheels; here they have to cope with
    // having none.
    DriveTo(car, Vec3(0, 0, -5000));
    Text(car, "ExplodeParts");
    Text(car, "restore");
    Run(2.0f);
    EXPECT_TRUE(std::isfinite(car->GetWorldMatrix().GetTranslation().y)) << model;
  }
}

// A car's engine as OpenAL renders it, against its own loop played at full gain where the
// engine's source stands: the computer's car sounds at 0.4 + 0.25 g, the player's at 0.6 + 0.3 g,
// g the part of the target speed reached, parked (g = 0) or driving.
TEST_F(CarTest, TheEngineIsLouderInThePlayersCar) {
  CSoundManager manager;
  // The loopback renders into memory, so levels can be measured without a sound card.
  const LPALCRENDERSAMPLESSOFT render = sound_test::AttachLoopback(manager);
  ASSERT_NE(render, nullptr);
  WriteFile("Sounds/car/low.wav", sound_test::WavBytes(11025, 1, sound_test::Tone(11025, 0.5f, 1)));
  CComboMap* combos = scene.GetCombos();
  combos->AddCombo('U', 'U', CComboMap::kNoKey);
  struct Case {
    bool player, drives;
    float base, slope;
  };
  for (const Case& c : {Case{false, false, 0.4f, 0.25f}, Case{false, true, 0.4f, 0.25f}, Case{true, false, 0.6f, 0.3f},
                        Case{true, true, 0.6f, 0.3f}}) {
    SCOPED_TRACE(std::string(c.player ? "the player's car" : "the computer's car") + (c.drives ? ", driving" : ", parked"));
    level->Clear();
    // The old ground goes before the new one is made; assigning directly would build the second
    // while the first still existed.
    ground.reset();
    ground = std::make_unique<TestGround>(*level);
    CCar* car = Spawned("models\\taxi");
    Text(car, "StartEngine");
    // The player's car keeps the target speed it had and holds it while 'U' is held.
    if (c.player && c.drives) DriveTo(car, Vec3(0, 0, -1e6f));
    Console(car, {"control", c.player ? "taxi" : "nobody"});
    // The computer's car gets its target after the control words, since control for another title
    // sets its target speed to zero. The player's car gets it before, while it still follows
    // targets.
    if (!c.player && c.drives) DriveTo(car, Vec3(0, 0, -1e6f));
    if (c.player && c.drives) combos->PressKey('U');
    Run(3.0f);
    combos->ReleaseKey('U');
    // A parked car has no target speed to divide by, so g is set to 0 directly. The limit of 1
    // covers a car slightly above its target.
    const float g = c.drives ? std::min(1.0f, Speed(car) / car->GetTargetSpeed()) : 0.0f;
    if (c.drives) {
      ASSERT_GT(g, 0.1f);
    }

    const std::string engineName = "Engine" + std::to_string(car->GetCarNumber());
    CSound* engine = manager.FindSound(engineName);
    ASSERT_NE(engine, nullptr);
    Vec3 at;
    // The reference plays at the same point, so distance weakens both sounds alike and drops out
    // of their ratio.
    alGetSource3f(engine->source, AL_POSITION, &at.x, &at.y, &at.z);
    const float heard = sound_test::SettledLevel(render, manager.GetDevice());
    // The engine must be silent before the reference is measured, or both would be heard together.
    Text(car, "StopEngine");
    ASSERT_EQ(manager.FindSound(engineName), nullptr);
    PlayObjectSound(&scene, "Sounds\\car\\low.wav", "Reference", at, 1, 0, 0);
    const float full = sound_test::SettledLevel(render, manager.GetDevice());
    CloseObjectSound(&scene, "Reference", 0);
    // Keeps the division below from running on silence.
    ASSERT_GT(full, 0.01f);
    // At full target speed the computer's car comes to 0.4 + 0.25 = 0.65 of the reference and the
    // player's to 0.6 + 0.3 = 0.9.
    EXPECT_NEAR(heard / full, c.base + c.slope * g, 0.01f) << "g " << g;
  }
}

// The water's mirrored and refraction images leave the car body out, its decals with it; the
// frame itself draws the body.
TEST_F(CarTest, TheWatersImagesLeaveTheCarBodyOut) {
  ASSERT_TRUE(CreateOffscreenDevice(scene, 32, 32));
  ASSERT_TRUE(scene.CreateDeviceObjectsAll());
  IDirect3DDevice8* device = scene.GetDevice();
  // With its materials, as the game's scripts insert it.
  ASSERT_NE(scene.LoadTemplate("models\\taxi", level.get(), 0, true, true), nullptr);
  CCar* car = Insert("models\\taxi");
  ASSERT_TRUE(car->GetTemplate()->CreateDeviceObjects(device, &scene));
  ASSERT_TRUE(car->CreateDeviceObjects(device, &scene));
  scene.SetFOVAndClipPlanes(60, 1, 10000);
  scene.LookAt(Vec3(0, 300, 700), Vec3(0, 60, 0), 0);
  constexpr D3DCOLOR kBackground = 0xFF2040A0;
  struct Case {
    bool mirrored, refraction, drawn;
  };
  // The plain frame comes first and shows that the car is in view; without it, empty images in the
  // other two cases would prove nothing.
  for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    scene.SetMirroredPass(c.mirrored);
    scene.SetRefractionPass(c.refraction);
    // Depth is cleared as well, so the car of one case cannot hide anything in the next.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    car->Render(device, &scene);
    std::vector<D3DCOLOR> pixels = BackBufferPixels(device);
    // Counts the pixels that differ from the background, leaving alpha out. More than 20 count as
    // a drawn car.
    const auto covered = std::count_if(pixels.begin(), pixels.end(), [](D3DCOLOR p) { return (p & 0xFFFFFF) != (kBackground & 0xFFFFFF); });
    EXPECT_EQ(covered > 20, c.drawn) << covered << " pixels, mirrored " << c.mirrored << ", refraction " << c.refraction;
  }
  scene.SetMirroredPass(false);
  scene.SetRefractionPass(false);
}

// The pitch climbs within a gear and drops at each change. At 3.75 the doubled speed is 7.5, half
// of the first gear, which gives 0.7; at 7.5 the second gear begins, back at 0.6. A slowing car
// has no gears: its pitch follows the doubled speed over D, so at 7.5 it is 0.6 + 0.4 x 15 / 45 =
// 0.733.
TEST(CarFormulas, GearPitch) {
  struct Case {
    float speed;
    bool slowing;
    float pitch;
  };
  // D 45: a gear spans 15 of the doubled speed.
  for (const Case& c : {Case{0, false, 0.4f}, Case{3.75f, false, 0.7f}, Case{7.5f, false, 0.6f}, Case{11.25f, false, 0.8f},
                        Case{22.5f, false, 0.8f}, Case{7.5f, true, 0.6f + 0.4f * 15 / 45}}) {
    EXPECT_NEAR(GearPitch(c.speed, 45, c.slowing), c.pitch, 1e-5f) << c.speed << (c.slowing ? " slowing" : "");
  }
}

}  // namespace
