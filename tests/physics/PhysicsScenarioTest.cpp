// Physics objects in a level made after the game's start-up script, on the test ground, stepped
// frame by frame as the scene steps them; scripts read what happened through GetSpeed and
// GetHitDepth.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "PhysicsTestUtil.h"
#include "core/ConsoleCommand.h"
#include "core/CSoundManager.h"
#include "core/ObjectHandle.h"
#include "physics/CRoadNetwork.h"

namespace {

// Runs its tests in a level made after Materials.lua has set the script globals. Global reads back
// what a Lua line assigned, since Lua() hands no values to C++. Height comes from the object's
// matrix in engine units; Velocity comes straight from the body in the dynamics world's units,
// each worth 100 engine units.
class PhysicsScenario : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // The link is relative, so the base SetUp must already have entered the fresh working
    // directory; the script path below resolves through it.
    std::filesystem::create_directory_symlink(QOR_DATA_DIR "/scripts", "scripts");
    ConsoleCommand run{{"run", "scripts\\Materials.lua"}, true};
    scene.GetScriptSystem()->OnCommand(&scene, kCommandConsole, &run);
    // The first level was built along with the fixture, before the script ran. ERP and CFM are
    // taken at construction, so the script's values need a new level.
    RemakeLevel();
  }
  void TearDown() override {
    // Members are destroyed after TearDown returns, so without this reset the level would outlive
    // the sound manager and the base teardown.
    level.reset();
    delete CSoundManager::GetInstance();
    PhysicsTest::TearDown();
  }

  float Global(const char* name) { return scene.GetScriptSystem()->GetGlobalNumber(name); }
  static float Height(const Crate& crate) { return crate.GetLocalMatrix().GetTranslation().y; }
  static Vec3 Velocity(const Crate& crate) { return crate.Body().GetLinearVelocity(); }
};

TEST_F(PhysicsScenario, TheStartUpScriptGivesEveryNewLevelItsConstantsAndGravity) {
  EXPECT_FLOAT_EQ(dWorldGetERP(level->GetWorld()), 0.2f);
  EXPECT_FLOAT_EQ(dWorldGetCFM(level->GetWorld()), 1e-5f);
  // Gravity reaches the world in the level's update, so a frame must run before it can be read.
  Frame();
  dVector3 gravity;
  dWorldGetGravity(level->GetWorld(), gravity);
  EXPECT_FLOAT_EQ(gravity[1], -9.81f);
}

TEST_F(PhysicsScenario, GlobalsThePhysicsCannotHoldKeepTheirLastGoodValueWithOneLine) {
  struct Case {
    const char* line;
    const char* global;
  };
  // Gravity is read at every step, ERP and CFM when a level is made: each case makes the next
  // level with a crate and steps it.
  const Case cases[] = {{"G_GRAVITY = 0/0", "G_GRAVITY"}, {"G_GRAVITY = 1/0", "G_GRAVITY"},
                        {"G_GRAVITY = -1e30", "G_GRAVITY"}, {"ERP = 0/0", "ERP"},
                        {"ERP = 1e15", "ERP"},           {"ERP = -1", "ERP"},
                        {"CFM = 0/0", "CFM"},            {"CFM = 1/0", "CFM"},
                        {"CFM = -1", "CFM"}};
  const std::string file = WriteCollisionFile("crate.col", {Cube(50)});
  // Matches the line's beginning and leaves the value out, because the text printed for a NaN or
  // an infinity is not what is under test.
  auto warnings = [this](const std::string& global) {
    const auto& lines = scene.GetConsole()->GetLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.starts_with("Warning: " + global + " = "); });
  };
  for (const Case& c : cases) {
    // Each case starts from known good values, and the frame below makes the level read this
    // gravity, so "last good value" means the same for all nine cases.
    Lua("G_GRAVITY = -9.81 ERP = 0.2 CFM = 0.00001");
    RemakeLevel();
    Frame();
    // The console keeps the lines of earlier cases, three for each global, so the count is
    // compared with this one.
    const long before = warnings(c.global);
    Lua(c.line);
    RemakeLevel();
    // Holds a reference to the current level and clears its terrain on destruction, so it must go
    // before the next RemakeLevel; the loop body's scope sees to that.
    TestGround ground(*level);
    Crate* crate = Enter(new Crate(file, At(0, 400, 0)));
    for (int frame = 0; frame < 50; ++frame) Frame();
    EXPECT_FLOAT_EQ(dWorldGetERP(level->GetWorld()), 0.2f) << c.line;
    EXPECT_FLOAT_EQ(dWorldGetCFM(level->GetWorld()), 1e-5f) << c.line;
    dVector3 gravity;
    dWorldGetGravity(level->GetWorld(), gravity);
    EXPECT_FLOAT_EQ(gravity[1], -9.81f) << c.line;
    EXPECT_LT(Height(*crate), 400.0f) << c.line << ": it falls as before";
    // One line although gravity is read in each of the 50 frames: a bad value that stays is not
    // reported again.
    EXPECT_EQ(warnings(c.global) - before, 1) << c.line;
  }
}

TEST_F(PhysicsScenario, ACrateDroppedOnTheGroundComesToRestOnItsSpheres) {
  struct Case {
    const char* what;
    std::vector<CBoundingBox> boxes;
    float restHeight;  // the spheres' radius: half the diagonal of their boxes
  };
  // Half the diagonal of a cube is half its edge times the root of 3: 86.6 for edge 100 and 43.3
  // for edge 50. The four small boxes are centred at the crate's own height, so it rests at 43.3.
  const float r100 = 50 * std::sqrt(3.0f), r50 = 25 * std::sqrt(3.0f);
  const Case cases[] = {
      {"one box", {Cube(50)}, r100},
      {"four boxes side by side", {Cube(25, Vec3(-25, 0, -25)), Cube(25, Vec3(25, 0, -25)), Cube(25, Vec3(-25, 0, 25)), Cube(25, Vec3(25, 0, 25))}, r50},
  };
  for (const Case& c : cases) {
    // Takes out the crate of the case before, which would otherwise lie where this one lands.
    level->Clear();
    TestGround ground(*level);
    Crate* crate = Enter(new Crate(WriteCollisionFile("crate.col", c.boxes), At(0, 400, 0)));
    for (int frame = 0; frame < 300; ++frame) Frame();
    EXPECT_NEAR(Height(*crate), c.restHeight, 0.5f) << c.what;
    EXPECT_LT(Velocity(*crate).Length(), 1e-3f) << c.what;
  }
}

TEST_F(PhysicsScenario, AStackOfCratesSettlesOnTheGround) {
  TestGround ground(*level);
  // This sphere's radius is 173.2, so its foot starts 26.8 above the ground; the small crate's
  // foot starts at 450 - 86.6 = 363.4. Both have to fall and settle.
  Crate* bottom = Enter(new Crate(WriteCollisionFile("large.col", {Cube(100)}), At(0, 200, 0)));
  Crate* top = Enter(new Crate(WriteCollisionFile("small.col", {Cube(50)}), At(0, 450, 0)));
  for (int frame = 0; frame < 300; ++frame) Frame();
  EXPECT_LT(Velocity(*bottom).Length(), 1e-3f);
  EXPECT_LT(Velocity(*top).Length(), 1e-3f);
  // The top crate's sphere stands on the bottom crate's box.
  float topOfBottom = Height(*bottom) + bottom->Body().shape->localBox.max.y;
  // Sphere radii are kept in the dynamics world's units, hence the factor 100 to reach engine
  // units.
  EXPECT_NEAR(Height(*top), topOfBottom + 100 * top->Body().shape->spheres[0].radius, 0.5f);
}

TEST_F(PhysicsScenario, TwoCratesCollideAndSeparateAndScriptsReadTheHit) {
  std::string file = WriteCollisionFile("crate.col", {Cube(50)});
  TestGround ground(*level);
  Crate* left = Enter(new Crate(file, At(-400, 500, 0)));
  Crate* right = Enter(new Crate(file, At(400, 500, 0)));
  // Without gravity the crates stay level at 500, clear of the ground, and meet head on. The
  // velocities are set after Enter because Body() needs a body in the list.
  scene.GetScriptSystem()->SetGlobalNumber("G_GRAVITY", 0);
  dBodySetLinearVel(left->Body().body, 2, 0, 0);
  dBodySetLinearVel(right->Body().body, -2, 0, 0);
  float closest = 1e9f;
  bool hitRead = false;
  for (int frame = 0; frame < 150; ++frame) {
    Frame();
    float apart = right->GetLocalMatrix().GetTranslation().x - left->GetLocalMatrix().GetTranslation().x;
    closest = std::min(closest, apart);
    // Waits for the first frame with a hit on the left crate; hitRead keeps later contacts from
    // running the checks again.
    if (hitRead || left->Body().hitDepth <= 0) continue;
    // Read after the step that parted them: the right crate bounced straight back from the point.
    Lua("px, py, pz, depth, other, speed, straight, further = GetHitDepth(" + Handle(left) + ")");
    EXPECT_GT(Global("depth"), 0);
    // Global reads numbers, so the comparison is turned into 1 or 0. Handle prints 17 significant
    // digits, enough for a double to come back unchanged.
    Lua("same = other == " + Handle(right) + " and 1 or 0");
    EXPECT_EQ(Global("same"), 1.0f);
    EXPECT_NEAR(Global("speed"), 100 * Velocity(*right).Length(), 1e-2);
    EXPECT_GT(Velocity(*right).x, 0);
    EXPECT_LT(Global("straight"), -0.9f);
    EXPECT_LT(Global("px"), right->GetLocalMatrix().GetTranslation().x);
    Lua("_, _, _, depth = GetHitDepth(" + Handle(left) + ")");
    EXPECT_EQ(Global("depth"), 0);  // read once
    hitRead = true;
  }
  EXPECT_TRUE(hitRead);
  // The pair is tested once their boxes meet, 87 apart: one frame of approach later they part.
  EXPECT_GT(closest, 87.0f - 20.0f);
  EXPECT_LT(Velocity(*left).x, -0.5f);
  EXPECT_GT(Velocity(*right).x, 0.5f);
  // The first result is in engine units, the components are not: a velocity of (1, 0, 0) gives
  // speed 100 and vx 1.
  Lua("speed, vx, vy, vz = GetSpeed(" + Handle(right) + ")");
  EXPECT_NEAR(Global("speed"), 100 * Velocity(*right).Length(), 1e-2);
  EXPECT_FLOAT_EQ(Global("vx"), Velocity(*right).x);

  // The crate that touched it goes: scripts then read the last touch as scenery.
  EXPECT_EQ(left->Body().lastTouched.Get(), right);
  // The script's read cleared the depth, so one is set by hand to give GetHitDepth something to
  // report.
  left->Body().hitDepth = 1;
  Remove(right);
  EXPECT_EQ(left->Body().lastTouched.Get(), nullptr);
  Lua("px, py, pz, depth, other, speed, straight, further = GetHitDepth(" + Handle(left) + ")");
  EXPECT_EQ(Global("depth"), 1);
  for (const char* zero : {"other", "speed", "straight", "further"}) EXPECT_EQ(Global(zero), 0) << zero;
}

TEST_F(PhysicsScenario, ObjectsWithoutBodiesGiveScriptsNoSpeedAndNoHit) {
  Crate* crate = Enter(new Crate(WriteCollisionFile("crate.col", {Cube(50)}), At(0, 0, 0)));
  ASSERT_FALSE(crate->GetBodies().empty());
  auto* model = Enter(new CTemplateObject);
  // select('#') counts results, so this tells no results at all from zeros or nils. With a body
  // there are 4 from GetSpeed and 8 from GetHitDepth, the 12 expected below even though nothing
  // was hit.
  Lua("n = select('#', GetSpeed(" + Handle(model) + ")) + select('#', GetHitDepth(" + Handle(model) + "))");
  EXPECT_EQ(Global("n"), 0);
  Lua("n = select('#', GetSpeed(" + Handle(crate) + ")) + select('#', GetHitDepth(" + Handle(crate) + "))");
  EXPECT_EQ(Global("n"), 12);
}

// A character takes what the object is as a road network: a network, or none for anything else.
TEST_F(PhysicsScenario, SetRoadNetworkStoresTheObjectAsARoadNetworkOrNone) {
  auto* network = Enter(new CRoadNetwork);
  auto* other = Enter(new CRoadNetwork);
  CCharacter* walker = Character(0, 0);
  Lua("SetRoadNetwork(" + Handle(walker) + ", " + Handle(network) + ")");
  EXPECT_EQ(walker->GetRoadNetwork(), network);
  // The walker's own handle names a living object of another kind, which must clear the network
  // and not be stored.
  Lua("SetRoadNetwork(" + Handle(walker) + ", " + Handle(walker) + ")");
  EXPECT_EQ(walker->GetRoadNetwork(), nullptr);
  // Puts a network back first; the pointer is already null here, so the nil call would otherwise
  // pass without doing anything.
  walker->SetRoadNetwork(other);
  Lua("SetRoadNetwork(" + Handle(walker) + ", nil)");
  EXPECT_EQ(walker->GetRoadNetwork(), nullptr);
}

}  // namespace
