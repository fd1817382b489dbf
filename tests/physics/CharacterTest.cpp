// Characters on the test ground, stepped at a fixed frame time: walking and running to commanded
// points, damage and death, getting into and out of a car, and their reactions to a test player.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "PhysicsTestUtil.h"
#include "Product.h"
#include "TestGame.h"
#include "core/CommandRecord.h"
#include "core/ConsoleCommand.h"
#include "physics/CCharacter.h"
#include "physics/CRoadNetwork.h"
#include "platform/crt/Rand.h"

namespace {

using namespace std::string_view_literals;

// Drives characters and cars through text commands or direct calls, steps the simulation with
// Frame, then reads back state, position, health and script counters. The fixtures share one
// scene, one level and a TestGame that stands in for the game and holds the test player. Tests
// that step bodies build a TestGround on the current level first; tests that only call Think or
// SetState do without one. Time is counted in frames of 20 ms, so a limit written as 15 * 50 means
// fifteen seconds.
constexpr float kDt = 0.02f;

class CharacterTest : public PhysicsTest {
 protected:
  // The scene is fed the same frame time 101 times, so any averaging over recent frames has only
  // 0.02 to work with before a test starts.
  void SetUp() override {
    PhysicsTest::SetUp();
    Gravity(-9.81f);
    scene.SmoothDT(kDt);
    for (int i = 0; i < 100; ++i) scene.SmoothDT(kDt);
    auto owned = std::make_unique<TestGame>();
    // The raw pointer is taken before the move, because the unique_ptr is null afterwards. From
    // then on the test only borrows the game, and the pointer is good until TearDown calls
    // DeleteGame.
    game = owned.get();
    scene.SetGame(std::move(owned));
  }
  void TearDown() override {
    scene.DeleteGame();
    PhysicsTest::TearDown();
  }
  // Sends a line as script text. The cast only satisfies the parameter type: string literals pass
  // through here, so the handler must not write into the buffer.
  void Say(CCharacter* c, const char* line) { c->OnCommand(&scene, kCommandText, const_cast<char*>(line)); }
  // Measured in the ground plane alone; height is left out, so settling or falling does not count
  // as distance.
  static float Distance(CCharacter* c, float x, float z) {
    Vec3 p = c->GetPosition();
    return std::hypot(p.x - x, p.z - z);
  }
  // Frames until the character stands again, or the limit.
  int WalkUntilStanding(CCharacter* c, int limit) {
    // Steps before it looks, so a command just given gets at least one frame. Arrival on the very
    // last frame returns the same value as a timeout, which is why callers test for strictly less
    // than the limit.
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!c->walkingToTarget && c->GetState() == CCharacter::kStand) return frame;
    }
    return limit;
  }

  // The generated pedestrian, with its clips, as a script inserts it.
  CCharacter* Pedestrian(float x, float z) {
    // Generates the model's files, writes them into the test's file tree, and only then loads the
    // template and creates the object from the same path.
    std::vector<contentgen::Product> products;
    contentgen::AddModels(products);
    for (const contentgen::Product& product : products) {
      if (product.name != "character blackguy_with_bat") continue;
      contentgen::FileList files;
      product.make(files);
      for (contentgen::GeneratedFile& file : files) {
        // Generated paths may use backslashes; they are turned into forward slashes before the
        // file is written.
        for (char& ch : file.path) ch = ch == '\\' ? '/' : ch;
        WriteFile(file.path, file.bytes);
      }
    }
    CPMTemplate* model = scene.LoadTemplate("models\\blackguy_with_bat", level.get(), 0, false, true);
    CSceneObject* made = scene.CreateObjectByModel("models\\blackguy_with_bat");
    CCharacter* c = made ? made->AsCharacter() : nullptr;
    // Throwing ends the test with a message here, where a null model or character would otherwise
    // be used a few lines further down.
    if (!model || !c) throw std::runtime_error("the pedestrian did not load");
    c->SetTemplate(model);
    // Height 40 is where a character stands on the test ground; the car test expects y near 40
    // after a driver has stepped out.
    c->SetLocalMatrix(At(x, 40, z));
    return Enter(c);
  }

  // Borrowed; the scene owns it.
  TestGame* game = nullptr;
};

TEST_F(CharacterTest, AMoveWalksToThePointAndStopsThere) {
  TestGround ground(*level);
  CCharacter* c = Character(0, 0);
  Say(c, "move 1000 0 0 0");
  EXPECT_EQ(c->GetState(), CCharacter::kWalk);
  const int frames = WalkUntilStanding(c, 15 * 50);
  EXPECT_LT(frames, 15 * 50) << "it never arrived";
  // The allowance is the root of a squared distance of 200, about 14.1 units, plus one unit of
  // slack.
  EXPECT_LE(Distance(c, 1000, 0), std::sqrt(200.0f) + 1.0f);
  // Average speed over the commanded distance: 500 frames are 10 s, which gives 100 units per
  // second. Arriving in 250 frames or fewer would reach the upper bound of 200 and fail.
  const float speed = 1000.0f / (frames * kDt);
  EXPECT_GT(speed, 50.0f);
  EXPECT_LT(speed, 200.0f);
}

// The last number of a move picks the gait, 0 for a walk and 1 for a run. The two start 2000 apart
// in z so that they stay out of each other's way.
TEST_F(CharacterTest, ARunIsFasterThanAWalkAndAPathOfFourCornersEndsWhereItBegan) {
  TestGround ground(*level);
  CCharacter* walker = Character(0, 0);
  CCharacter* runner = Character(0, 2000);
  Say(walker, "move 600 0 0 0");
  Say(runner, "move 600 0 2000 1");
  EXPECT_EQ(runner->GetState(), CCharacter::kRun);
  for (int frame = 0; frame < 100; ++frame) Frame();
  // Both started at x = 0, so x is the distance covered in the two seconds.
  EXPECT_GT(runner->GetPosition().x, walker->GetPosition().x * 1.5f);

  // The last corner is the runner's starting point. Each leg is walked to its end before the next
  // command is sent, so arrival errors of single legs must not add up beyond the 15 units checked
  // at the end.
  const float corners[4][2] = {{500, 2000}, {500, 2500}, {0, 2500}, {0, 2000}};
  for (const auto& corner : corners) {
    char line[64];
    std::snprintf(line, sizeof line, "move %g 0 %g 0", corner[0], corner[1]);
    Say(runner, line);
    EXPECT_LT(WalkUntilStanding(runner, 20 * 50), 20 * 50);
  }
  EXPECT_LT(Distance(runner, 0, 2000), 15.0f);
}

// Damage returns 1 for a hit that counts and 0 for one that is ignored. The script functions,
// named after the model, count the calls, so the test sees both the return value and what reached
// the script.
TEST_F(CharacterTest, ThePedestrianFallsAwayFromAHitGetsUpAndDiesOnItsHoldFrame) {
  TestGround ground(*level);
  const char* script =
      "died, hurt = 0, 0\n"
      "function blackguy_with_bat_Die(c, n) died = died + 1 end\n"
      "function blackguy_with_bat_Damage(c, n) hurt = hurt + 1 end\n";
  CScriptSystem* host = scene.GetScriptSystem();
  ASSERT_EQ(host->RunBuffer(&scene, script, std::strlen(script), nullptr), 0);
  CCharacter* c = Pedestrian(0, 0);  // facing +z
  struct Hit {
    float dz;
    int32_t falls;
  };
  // The character faces +z. A blow from z - 100 comes from behind and throws it on its front; one
  // from z + 100 comes from ahead and throws it on its back. The origin is worked out from the
  // current position each time, since a fall may have shifted it.
  for (const Hit& hit : {Hit{-100, CCharacter::kFallFront}, Hit{100, CCharacter::kFallBack}}) {
    const Vec3 from = c->GetPosition() + Vec3(0, 0, hit.dz);
    EXPECT_EQ(c->Damage(&scene, 10, from, nullptr), 1);
    EXPECT_EQ(c->GetState(), hit.falls) << hit.dz;
    EXPECT_EQ(c->Damage(&scene, 10, from, nullptr), 0) << "no hit counts while it falls";
    int frames = 0;
    while (c->GetState() != CCharacter::kStand && frames < 5 * 50) {
      Frame();
      ++frames;
    }
    EXPECT_LT(frames, 5 * 50) << "it gets up again";
  }
  // Four hits were sent but two were ignored during the falls, so the script heard of two. This is
  // read before the fatal hit, leaving open whether that one also calls the damage function.
  EXPECT_EQ(host->GetGlobalNumber("hurt"), 2.0f);
  EXPECT_EQ(c->Damage(&scene, 150, c->GetPosition() + Vec3(0, 0, 100), nullptr), 1);
  EXPECT_EQ(host->GetGlobalNumber("died"), 1.0f);
  EXPECT_EQ(c->GetHealth(), 0.0f);
  for (int frame = 0; frame < 3 * 50; ++frame) Frame();
  EXPECT_EQ(c->GetState(), CCharacter::kFallBack) << "the dead stay down";
  // animTime runs in fractions of a frame, so it is rounded down before it is compared with the
  // frame number held.
  EXPECT_EQ(std::floor(c->animTime), c->Slot().holdFrame) << "it is drawn on that frame";
  EXPECT_EQ(c->Damage(&scene, 10, c->GetPosition(), nullptr), 0);
  EXPECT_EQ(host->GetGlobalNumber("died"), 1.0f);
}

TEST_F(CharacterTest, ThePedestrianLoopsANamedClipUntilToldIdle) {
  TestGround ground(*level);
  CCharacter* c = Pedestrian(0, 0);
  Say(c, "anim talk 1 0 30 0");
  ASSERT_EQ(c->GetState(), CCharacter::kScripted);
  const int32_t length = c->Slot().frameCount;
  ASSERT_GT(length, 0) << "the slot took the model's talk clip";
  int ends = 0;
  // Enough steps for three passes at 30 clip frames per second: a clip of 60 frames gives 3 * 60 *
  // 50 / 30 = 300 steps, or 6 s. Only two ends are required below, because the third may fall just
  // after the last step.
  for (int frame = 0; frame < 3 * length * 50 / 30; ++frame) {
    Frame();
    ends += c->animEnded;
  }
  EXPECT_EQ(c->GetState(), CCharacter::kScripted);
  EXPECT_GE(ends, 2) << "it wrapped round";
  EXPECT_LT(c->animTime, static_cast<float>(length));
  Say(c, "anim idle");
  EXPECT_EQ(c->GetState(), CCharacter::kStand);
}

// No frame is stepped here, so no ground is needed; the rules are checked on SetState alone.
TEST_F(CharacterTest, StandingIsRefusedWhileWalkingAndASeatedCharacterNeverWalks) {
  CCharacter* c = Character(0, 0);
  Say(c, "move 500 0 0 0");
  c->SetState(CCharacter::kStand);
  EXPECT_EQ(c->GetState(), CCharacter::kWalk);
  // With the flag cleared by hand the same request for standing goes through, which shows that the
  // flag is what blocked it.
  c->walkingToTarget = false;
  c->SetState(CCharacter::kStand);
  // A bare character serves as the seat: having a parent is enough to count as seated. It is a
  // local that dies with the test body, so the character must be detached before the end or it
  // would keep a dangling parent.
  CCharacter seat;
  c->SetParent(&seat);
  for (int state : {CCharacter::kWalk, CCharacter::kRun}) {
    c->SetState(state);
    EXPECT_EQ(c->GetState(), CCharacter::kStand) << state;
  }
  c->SetParent(nullptr);
}

// The plain character takes a second hit with no frame in between, unlike the pedestrian, which
// ignores hits while it falls. It goes from 100 to 70, then to zero or below.
TEST_F(CharacterTest, DamageHurtsThenKillsAndTheDeadTakeNoMore) {
  TestGround ground(*level);
  CCharacter* c = Character(0, 0);
  EXPECT_EQ(c->Damage(&scene, 30, Vec3(0, 0, 100), nullptr), 1);
  EXPECT_FLOAT_EQ(c->GetHealth(), 70.0f);
  EXPECT_EQ(c->Damage(&scene, 150, Vec3(0, 0, 100), nullptr), 1);
  EXPECT_LE(c->GetHealth(), 0.0f);
  EXPECT_EQ(c->Damage(&scene, 10, Vec3(0, 0, 100), nullptr), 0);
  // The body is looked at after one step, and the assertion on it comes first because the next
  // line dereferences it.
  Frame();
  ASSERT_NE(c->GetBody(), nullptr);
  EXPECT_FALSE(dBodyIsEnabled(c->GetBody()->body));
}

// Cars and characters together, with the solver settings cars need.
class CharacterCarTest : public CharacterTest {
 protected:
  // The order matters: the level is remade for cars before the ground is built on it, and the
  // taxi's model files must exist before a test inserts the car.
  void SetUp() override {
    CharacterTest::SetUp();
    RemakeLevelForCars();
    ground = std::make_unique<TestGround>(*level);
    WriteCarModel("taxi");
  }
  // Takes things down in the reverse order: the objects first, then the ground that was built on
  // the level, then the level, and the base fixture's scene and game last.
  void TearDown() override {
    level->Clear();
    ground.reset();
    level.reset();
    CharacterTest::TearDown();
  }
  static float Apart(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

  std::unique_ptr<TestGround> ground;
};

TEST_F(CharacterCarTest, ADriverGetsInRidesAlongAndGetsOutBesideItsDoor) {
  CCar* car = InsertCar("models\\taxi", Vec3(0, 90, 0));
  CCharacter* driver = Character(300, 0);
  CCharacter* other = Character(-300, 0);
  // Half a second for the car and both characters to settle before anyone boards.
  for (int frame = 0; frame < 25; ++frame) Frame();
  ASSERT_TRUE(driver->EnterVehicle(&scene, car, nullptr, CCharacter::kSeatDriver));
  EXPECT_FALSE(other->EnterVehicle(&scene, car, nullptr, CCharacter::kSeatDriver)) << "the seat is taken";
  EXPECT_EQ(other->GetParent(), nullptr);
  EXPECT_EQ(car->GetDriver(), driver);
  EXPECT_FALSE(dBodyIsEnabled(driver->GetBody()->body));

  CommandRecord drive;
  drive.type = 1;
  // The target lies a million units along -z, so the car cannot arrive and is still driving when
  // the driver asks to get out.
  drive.position = Vec3(0, 0, -1e6f);
  car->OnCommand(&scene, kCommandRecord, &drive);
  for (int frame = 0; frame < 100; ++frame) Frame();
  Vec3 seatAt;
  ASSERT_TRUE(car->GetSeatHelper("Driver", seatAt, false));
  // World positions are compared, because the driver's own matrix is relative to its parent while
  // it is seated.
  EXPECT_LT((driver->GetWorldMatrix().GetTranslation() - seatAt).Length(), 1.0f) << "it rides in its seat";
  EXPECT_LT(car->GetWorldMatrix().GetTranslation().z, -300.0f);

  Say(driver, "OutOfCar");
  int frames = 0;
  // The vehicle pointer stays set until the driver is really out, so the loop measures the whole
  // exit: stopping, the door, and the wait.
  while (driver->GetVehicle() && frames < 10 * 50) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(driver->GetVehicle(), nullptr) << "still seated after 10 s";
  EXPECT_GT(frames * kDt, 1.0f) << "the door opens and a second passes first";
  EXPECT_LT(car->GetChassis()->GetLinearVelocity().Length(), 1.0f) << "the car stopped for it";
  EXPECT_FALSE(car->FindPart(CCarPart::kLeftDoor)->partState.IsNotYetOpen());
  EXPECT_EQ(car->GetDriver(), nullptr);
  EXPECT_EQ(driver->GetParent(), nullptr);
  EXPECT_TRUE(dBodyIsEnabled(driver->GetBody()->body));
  Vec3 exit;
  ASSERT_TRUE(car->GetSeatHelper("Driver_outpt", exit, false));
  // One second for the driver to drop to the ground before its place and height are checked.
  for (int frame = 0; frame < 50; ++frame) Frame();
  EXPECT_LT(Apart(driver->GetPosition(), exit), 60.0f) << "it steps out by its door";
  EXPECT_NEAR(driver->GetPosition().y, 40.0f, 5.0f) << "and stands on the ground";
  // On its feet again it answers a move.
  const std::string move = "move " + std::to_string(exit.x + 500) + " 0 " + std::to_string(exit.z) + " 0";
  Say(driver, move.c_str());
  EXPECT_LT(WalkUntilStanding(driver, 10 * 50), 10 * 50);
}

// A driver told a target hands its car the point alone: the parked car stays parked.
TEST_F(CharacterCarTest, ADriversTargetMovesOnlyTheCarsTargetPoint) {
  CCar* car = InsertCar("models\\taxi", Vec3(0, 90, 0));
  CCharacter* driver = Character(300, 0);
  for (int frame = 0; frame < 25; ++frame) Frame();
  ASSERT_TRUE(driver->EnterVehicle(&scene, car, nullptr, CCharacter::kSeatDriver));
  // Taken after boarding, so that any sway from getting in is not mistaken for driving.
  const Vec3 parked = car->GetWorldMatrix().GetTranslation();
  Say(driver, "target 1000 0 -3000");
  EXPECT_EQ(driver->targetPoint, Vec3(1000, 0, -3000));
  EXPECT_EQ(car->GetTargetPoint(), Vec3(1000, 0, -3000));
  EXPECT_EQ(car->GetTargetSpeed(), 0.0f);
  for (int frame = 0; frame < 100; ++frame) Frame();
  EXPECT_LT(Apart(car->GetWorldMatrix().GetTranslation(), parked), 5.0f);
}

// Command lines whose numbers, or what they make of a stored value, no float holds or the solver
// cannot take: the fuzzer's reproducers byte for byte, then lines of the same kind. Each row goes,
// as a script's Cmd sends it, to a fresh taxi, the generated pedestrian and a plain character,
// with a 20 ms step after each line, then to the taxi any console words, with further steps. A
// refused line does nothing and each object that knows it logs it once; no row may end the game
// in the solver.
TEST_F(CharacterCarTest, NumbersNoFloatHoldsAreRefusedByCarsAndCharacters) {
  // One expected log line: the command word, the number as the log prints it, and how many more
  // times it must appear after the row than before.
  struct Refusal {
    std::string word, number;
    long times = 3;  // once by each object, or by each that knows a word refused for what it makes
  };
  using Check = std::function<void(CCar*, CCharacter* pedestrian, CCharacter* plain)>;
  struct Case {
    const char* what;
    // Views made from sv literals keep their length, so the rows with zero bytes inside reach the
    // command parser whole; a plain C string would end at the first zero.
    std::vector<std::string_view> lines;
    std::vector<Refusal> refusals = {};
    std::vector<std::string> console = {};  // to the taxi after the lines
    bool stays = true;  // nobody moves
    Check check = nullptr;
    // Runs after the row's objects have settled and before their positions are recorded, so moving
    // someone into a car here does not count as movement.
    std::function<void(CCar*, CCharacter* plain)> setup = nullptr;
    int steps = 25;  // frames after the lines, and again after the console words
  };
  // A long straight road for the driver.
  CRoadNetwork road;
  road.AddSegment(road.AddJunction(Vec3(0, 0, 0)), road.AddJunction(Vec3(0, 0, -20000)), 1000);
  const std::string ones40 = "1011111111111111111111111111111111111111";
  // The number sent is longer than this; the log line shows only its first 47 characters.
  const std::string ones47 = "10011111111111111111111111111111111111111111111";  // the word's first 47
  auto speed = [](float expected) {
    return [expected](CCar* car, CCharacter*, CCharacter*) {
      EXPECT_FLOAT_EQ(car->GetTuning().maxSpeed, expected);
    };
  };
  // A scale still at 1 shows that the refused value was never stored.
  const Check unscaled = [](CCar*, CCharacter* pedestrian, CCharacter* plain) {
    EXPECT_EQ(pedestrian->movementScale, 1.0f);
    EXPECT_EQ(plain->movementScale, 1.0f);
  };
  const std::vector<std::string> moveTaxi = {"move", "taxi", "0", "90", "-3000"};
  // Some rows fail only after arithmetic. With a default of 30, maxspd 1e38 asks for 3e39, above
  // the float limit of about 3.4e38, and is refused. A default of 3e38 is itself taken, but maxspd
  // 1.5 would then make 4.5e38. In both rows the top speed stays at 30, and only the car logs it,
  // hence a count of 1.
  const Case cases[] = {
      // The reproducers.
      {"spawn angle nan", {"spawn 0 0 0 nan"sv}, {{"spawn", "nan"}}},
      {"spawn at nan", {"spawn nan 0 0"sv}, {{"spawn", "nan"}}},
      {"spawn at 1.01e39", {"spawn 1011111111111111111111111111111111111111"sv}, {{"spawn", ones40}}},
      {"spawn at 1e67, then the fuzzer's mangled lines",
       {"spawn 10011111111111111111111111111111111111111111111111111111111111111111 0 200n 100 0 200 1.57"sv,
        "skin 1"sv, "alpha 1.5"sv, "ExplodeParts"sv, "\342estore"sv,
        "BreaoGlw\226\252\206\336\377\357?\245^/\261s\001v?_a\236ah\250\\\277\000\000\000\000\000\000\000\000?\037?("
        "\333\223v\277\272\013\\\001;\334\357?Vu}\253\357\332\267\277\000\000\000\000\000\000\000\000ass 0 90 0"sv,
        "BreakLoc\023\257\251\011\271+\340?\230r\306x6\000\000\000\000\000\000\000\000\332\326\005\261\033X\353?\0145pm"
        "\260\202\335\277\020M\372E]\235\316\277\000\000\000\000\000\000\000\000k 0 90 0 500"sv,
        "unlock leftdoor"sv, "lock rightdooCar 1"sv},
       {{"spawn", ones47}},
       {},
       false,
       [](CCar* car, CCharacter*, CCharacter*) {
         EXPECT_EQ(car->FindPart(CCarPart::kHood)->GetParent(), nullptr) << "the parts flew";
         for (CCarPart* part : car->GetParts()) EXPECT_EQ(part->GetSkin(), 1);
       }},
      {"maxspd nan, then the engine", {"maxspd nan"sv, "StartEngine"sv}, {{"maxspd", "nan"}}, {}, true, speed(30)},
      {"skin nan", {"skin nan"sv}, {{"skin", "nan"}}},
      // Of the same kind.
      {"spawn angle inf", {"spawn 0 0 0 inf"sv}, {{"spawn", "inf"}}},
      {"skin past the integers", {"skin 1e10"sv}, {}, {}, true,
       [](CCar* car, CCharacter*, CCharacter*) {
         // The value is not refused but held at the largest integer, so this row expects no log
         // line.
         for (CCarPart* part : car->GetParts()) EXPECT_EQ(part->GetSkin(), INT32_MAX);
       }},
      {"autoappear past the integers", {"autoappear 1e10"sv}, {}, {}, true,
       [](CCar*, CCharacter* pedestrian, CCharacter* plain) {
         EXPECT_EQ(pedestrian->autoAppear, INT32_MAX);
         EXPECT_EQ(plain->autoAppear, INT32_MAX);
       }},
      {"Damage -inf", {"Damage -inf 0 0 0"sv}, {{"Damage", "-inf"}}, {}, true,
       [](CCar*, CCharacter*, CCharacter* plain) { EXPECT_EQ(plain->GetHealth(), 100.0f); }},
      {"target at 3e38", {"target 0 0 3e38"sv}, {}, {}, true,
       [](CCar*, CCharacter*, CCharacter* plain) { EXPECT_EQ(plain->targetPoint, Vec3(0, 0, 3e38f)); }},
      {"move to 1e39", {"move 1e39 0 0 1"sv}, {{"move", "1e39"}}},
      {"anim yaw nan", {"anim walk 1 nan 30 0"sv}, {{"anim", "nan"}}},
      {"camera yaw nan", {"camera 1 nan"sv}, {{"camera", "nan"}}},
      {"console spawn nan", {}, {{"spawn", "nan", 1}}, {"spawn", "taxi", "0", "90", "0", "nan"}},
      // What a word makes of a stored value.
      {"maxspd times the default past the floats, then a console move", {"maxspd 1e38"sv}, {{"maxspd", "1e38", 1}},
       moveTaxi, false, speed(30)},
      {"a default near the largest float, then maxspd and a console move", {"defmaxspd 3e38"sv, "maxspd 1.5"sv},
       {{"maxspd", "1.5", 1}}, moveTaxi, false, speed(30)},
      // Numbers a float holds past their word's reach, which the solver cannot take; it breaks down
      // there within a few seconds.
      {.what = "a spawn far past any level", .lines = {"spawn 0 3e20 0 0"sv},
       .refusals = {{"spawn", "3e20"}}, .steps = 150},
      {.what = "console spawn far past any level", .lines = {}, .refusals = {{"spawn", "3e20", 1}},
       .console = {"spawn", "taxi", "3e20", "90", "0", "0"}, .steps = 150},
      {.what = "a movement scale past its reach, then a run", .lines = {"movementscale 1e20"sv, "move 1000 0 0 1"sv},
       .refusals = {{"movementscale", "1e20"}}, .stays = false, .check = unscaled, .steps = 150},
      {"a movement scale that takes the pushes past the floats, then a run",
       {"movementscale 1e38"sv, "move 1000 0 0 1"sv}, {{"movementscale", "1e38"}}, {}, false, unscaled},
      {"the reaches' edges are taken", {"movementscale -1000"sv, "spawn 10000000 90 -10000000 0"sv}, {}, {}, false,
       [](CCar* car, CCharacter*, CCharacter* plain) {
         // The limits are inclusive: exactly -1000 and exactly ten million are accepted.
         EXPECT_EQ(plain->movementScale, -1000.0f);
         EXPECT_NEAR(car->GetWorldMatrix().GetTranslation().x, 1e7f, 100.0f);
       }},
      {"a hating driver on a road with a speed scale past the floats", {"hate"sv, "speedscale -1e38"sv}, {}, {},
       false,
       [](CCar* car, CCharacter*, CCharacter* plain) {
         ASSERT_EQ(plain->GetVehicle(), car);
         // The negative scale pushes the product past the float range, and the result is held at
         // the most negative finite float instead of becoming infinite.
         EXPECT_EQ(car->GetTargetSpeed(), -FLT_MAX);
       },
       [&](CCar* car, CCharacter* plain) {
         game->SetTestPlayer(Character(3000, 3000));
         ASSERT_TRUE(plain->EnterVehicle(&scene, car, &road, CCharacter::kSeatDriver));
       }},
  };
  // Each row starts from a cleared level with newly made objects, so nothing a row stores, such as
  // a changed default speed, reaches the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game->SetTestPlayer(nullptr);  // the last row's went with its level
    level->Clear();
    // The old ground goes before the new one is built; assigning alone would construct the new one
    // while the old still existed.
    ground.reset();
    ground = std::make_unique<TestGround>(*level);
    CCar* car = InsertCar("models\\taxi", Vec3(0, 90, 0));
    CCharacter* pedestrian = Pedestrian(400, 0);
    CCharacter* plain = Character(-400, 0);
    // One second to come to rest, so that the later check for movement starts from still objects.
    for (int frame = 0; frame < 50; ++frame) Frame();
    if (c.setup) c.setup(car, plain);
    const std::vector<CTemplateObject*> objects = {car, pedestrian, plain};
    std::vector<Vec3> before;
    for (CTemplateObject* object : objects) before.push_back(object->GetWorldMatrix().GetTranslation());
    auto refusal = [](const Refusal& r) {
      return "Warning: command '" + r.word + "' refused, '" + r.number + "' is no usable number";
    };
    std::vector<long> logged;
    // The log keeps counting across rows, and several rows share a message. If the first spawn nan
    // row leaves the count at 3, the second must bring it to 6, so only the difference is tested.
    for (const Refusal& r : c.refusals) logged.push_back(Logged(refusal(r)));

    // An object gets the whole sequence before the next object starts, with a step after each line
    // so that a stored bad value would reach the solver at once.
    for (CTemplateObject* object : objects) {
      for (std::string_view line : c.lines) {
        Cmd(object, line);
        Frame();
      }
    }
    for (int frame = 0; frame < c.steps; ++frame) Frame();
    if (!c.console.empty()) {
      ConsoleCommand words{c.console, true};
      car->OnCommand(&scene, kCommandConsole, &words);
      for (int frame = 0; frame < c.steps; ++frame) Frame();
    }

    for (size_t i = 0; i < c.refusals.size(); ++i)
      EXPECT_EQ(Logged(refusal(c.refusals[i])), logged[i] + c.refusals[i].times) << refusal(c.refusals[i]);
    for (size_t i = 0; i < objects.size(); ++i) {
      const Vec3 at = objects[i]->GetWorldMatrix().GetTranslation();
      // Checked for each row, including those where movement is allowed: a coordinate that became
      // infinite or not a number means the solver broke down.
      EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << i;
      if (c.stays) {
        EXPECT_LT(Apart(at, before[i]), 5.0f) << i;
      }
    }
    if (c.check) c.check(car, pedestrian, plain);
  }
  // The last row's player belongs to the level, which TearDown clears before the game is deleted,
  // so the game must let go of it here.
  game->SetTestPlayer(nullptr);
}

// The pairs bracket the radius from both sides: on foot it lies between 1510 and 1520 units,
// seated between 1850 and 1860.
TEST_F(CharacterTest, APlayersFelonyIsNoticedWithinItsRadius) {
  struct Case {
    float distance;
    bool seated;
    bool reacts;
  };
  const Case cases[] = {{1510, false, true}, {1520, false, false}, {1850, true, true}, {1860, true, false}};
  for (const Case& k : cases) {
    level->Clear();
    CCharacter* player = Character(0, 0);
    player->SetNumber("felony", 1);
    game->SetTestPlayer(player);
    CCharacter* c = Character(k.distance, 0);
    CCharacter seat;
    if (k.seated) {
      c->SetParent(&seat);
      // Once parented, the matrix is relative to the seat. The seat is never moved, so the
      // position is set again to put the character at the row's distance.
      c->SetLocalMatrix(At(k.distance, 40, 0));
    }
    c->idleWalk = false;
    // Think is called once by hand with no physics step, so the distance is exactly the one
    // placed. Idle walking is off so that wandering cannot interfere.
    c->Think(&scene);
    EXPECT_EQ(c->attitude != CCharacter::kNeutral, k.reacts) << k.distance;
    // The seat is destroyed at the end of this pass, so the character is detached from it first.
    c->SetParent(nullptr);
  }
}

// Both are hurt by the same command at their own position; only the courage given to the second
// one differs. Think is called directly, so each reaction is read right after the decision.
TEST_F(CharacterTest, AHurtCharacterFleesWithoutCourageAndAttacksWithIt) {
  TestGround ground(*level);
  CCharacter* player = Character(0, 0);
  game->SetTestPlayer(player);
  player->SetNumber("felony", 1);
  CCharacter* coward = Character(400, 0);
  coward->idleWalk = false;
  Say(coward, "Damage 10 400 0 0");
  coward->Think(&scene);
  EXPECT_EQ(coward->attitude, CCharacter::kAfraid);
  EXPECT_EQ(coward->GetState(), CCharacter::kRun);
  EXPECT_FLOAT_EQ(coward->attackRange, 1500.0f);

  CCharacter* brave = Character(-400, 0);
  brave->idleWalk = false;
  Say(brave, "courage 5");
  Say(brave, "Damage 10 -400 0 0");
  brave->Think(&scene);
  EXPECT_EQ(brave->attitude, CCharacter::kHate);
  EXPECT_EQ(brave->GetState(), CCharacter::kAttack) << "within the attack range of 500 it attacks at once";

  // The player dies: the hater gives up.
  player->SetHealth(0);
  brave->Think(&scene);
  EXPECT_EQ(brave->attitude, CCharacter::kNeutral);
  EXPECT_EQ(brave->GetState(), CCharacter::kStand);
}

TEST_F(CharacterTest, WithoutAPlayerNobodyWanders) {
  TestGround ground(*level);
  CCharacter* c = Character(0, 0);
  // A fixed seed makes the random choices repeat from run to run, so the test does not depend on
  // luck.
  crt::srand(7);
  for (int frame = 0; frame < 200; ++frame) Frame();
  EXPECT_FALSE(c->wandering);
  EXPECT_LT(Distance(c, 0, 0), 5.0f);
  CCharacter* player = Character(3000, 3000);
  game->SetTestPlayer(player);
  bool wandered = false;
  // Stops at the first frame in which the flag is set, since the character may stop wandering
  // again before the 8 s are over.
  for (int frame = 0; frame < 400 && !wandered; ++frame) {
    Frame();
    wandered = c->wandering;
  }
  EXPECT_TRUE(wandered);
}

}  // namespace
