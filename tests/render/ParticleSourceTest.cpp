/*
 * Checks the life of a particle source without looking at its geometry: when particles are
 * emitted, how they are set up and moved, and when they and the source disappear. Tests either
 * call Emit and UpdateParticles with chosen times, for exact arithmetic, or call Update, which
 * uses the scene's time step and also runs the source's timers. Removal has two stages: an update
 * marks the source, and the level takes it out when it processes its pending objects. Commands and
 * script functions are tested through the changes they make to particles and definition.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "ParticleTestUtil.h"
#include "core/CTemplateObject.h"
#include "core/ConsoleCommand.h"
#include "core/ObjectHandle.h"
#include "platform/crt/Rand.h"

namespace {

using Particle = CParticleSource::Particle;

using ParticleSourceTest = ParticleTest;

TEST_F(ParticleSourceTest, EmissionCarriesTheRestOfAnInterval) {
  ParticleDefinition d = Straight();
  d.particlesPerSecond = 4;
  CParticleSource* source = Source(d);
  source->Emit(scene.get(), 0.3f);
  EXPECT_EQ(source->GetParticles().size(), 1u);
  // Four a second means an interval of 0.25, so 0.3 yields one particle and 0.05 is left. The next
  // call has 0.35 to spend and leaves 0.1.
  EXPECT_NEAR(source->GetEmissionCarry(), 0.05f, 1e-6f);
  source->Emit(scene.get(), 0.3f);
  EXPECT_EQ(source->GetParticles().size(), 2u);
  EXPECT_NEAR(source->GetEmissionCarry(), 0.1f, 1e-6f);
  // Over a second: a whole second's particles at once, moved by a second.
  source->Emit(scene.get(), 1.5f);
  // Of the 1.5 seconds, one whole second gives 4 particles. The other 0.5 plus the carried 0.1
  // gives 2 more.
  EXPECT_EQ(source->GetParticles().size(), 2u + 4u + 2u);
  // Index 2 is the first of the whole second's batch, already moved by 40 * 1 units.
  EXPECT_NEAR(source->GetParticles()[2].position.y, 40.0f, 1e-3f);
}

TEST_F(ParticleSourceTest, SpawnFollowsTheDefinition) {
  ParticleDefinition d = Straight();
  d.direction[1] = 0;
  d.direction[2] = 5;  // not unit: normalised
  d.speedMin = 30;
  d.speedMax = 50;
  d.widthMin = 10;
  d.widthMax = 20;
  d.rotationRange = 90;
  d.particlesPerSecond = 100;
  CParticleSource* source = Source(d);
  source->SetEmitterPosition(Vec3(1, 2, 3));
  crt::srand(7);
  // Time for 20.5 particles: the spare half interval keeps rounding from turning 20 into 19.
  source->Emit(scene.get(), 0.205f);
  // A copy, because the source's own list is emptied before the two runs are compared.
  const std::vector<Particle> first = source->GetParticles();
  ASSERT_EQ(first.size(), 20u);
  for (const Particle& p : first) {
    EXPECT_EQ(p.position, Vec3(1, 2, 3));
    // Every trail point starts at the spawn position, up to the last of the 16, so a young trail
    // does not stretch back to the origin.
    EXPECT_EQ(p.trail[15], p.position);
    EXPECT_NEAR(p.velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, 0.0f, 1e-4f);
    EXPECT_GE(p.velocity.z, 30.0f);
    EXPECT_LT(p.velocity.z, 50.0f);
    EXPECT_GE(p.width, 10.0f);
    EXPECT_LT(p.width, 20.0f);
    EXPECT_GE(p.angle, 0.0f);
    // The definition gives the range in degrees, while the particle holds radians: 90 becomes
    // about 1.571.
    EXPECT_LE(p.angle, 3.1416f / 2);
  }
  // The same seed gives the same particles.
  source->RemoveAllParticles();
  EXPECT_TRUE(source->GetParticles().empty());
  // The seed must be set directly before the emission, since each particle draws its random values
  // from the same generator.
  crt::srand(7);
  source->Emit(scene.get(), 0.2f);
  ASSERT_EQ(source->GetParticles().size(), 20u);
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(source->GetParticles()[i].velocity, first[i].velocity);
}

TEST_F(ParticleSourceTest, SpreadTiltsAwayFromTheDirection) {
  ParticleDefinition d = Straight();
  d.spread = 90;
  d.particlesPerSecond = 1000;
  CParticleSource* source = Source(d);
  // Emits some 500 particles, enough that the largest tilt among them is a steady measure.
  source->Emit(scene.get(), 0.5f);
  float lowest = 1.0f;
  // The y of the unit velocity is the cosine of its angle to the +y direction, so the lowest value
  // belongs to the widest tilt.
  for (const Particle& p : source->GetParticles()) lowest = std::min(lowest, p.velocity.Normalized().y);
  // v + direction with |v| = 1/4: never more than about 14.5 degrees off, but off.
  EXPECT_GT(lowest, 0.96f);
  // The largest possible tilt has its sine at 1/4, about 14.5 degrees with a cosine of 0.968.
  // Falling below 0.995 takes a tilt of more than 5.7 degrees, so the spread really acts.
  EXPECT_LT(lowest, 0.995f);
}

TEST_F(ParticleSourceTest, MotionGravityTrailAndDeath) {
  ParticleDefinition d = Straight();
  d.gravity = -1;
  d.maxDistance = 10;
  d.initialBurst = 1;
  CParticleSource* source = Source(d);
  source->SetTraceParams(scene.get(), true, "", 3, 2);
  source->InitialUpdate(scene.get(), level);
  ASSERT_EQ(source->GetParticles().size(), 1u);
  source->UpdateParticles(scene.get(), 0.1f);
  const Particle& p = source->GetParticles()[0];
  // Gravity and age count in thirtieths of a second: 0.1 seconds is 3 of them, so -1 takes 3 off
  // the speed.
  EXPECT_NEAR(p.velocity.y, 40.0f - 3.0f, 1e-4f);
  // The speed changes before the position, so the step is 37 * 0.1 and not 40 * 0.1.
  EXPECT_NEAR(p.position.y, 3.7f, 1e-4f);
  EXPECT_NEAR(p.travelled, 3.7f, 1e-4f);
  EXPECT_NEAR(p.age, 3.0f, 1e-4f);
  // Has to be a copy, as p refers to the live particle and the next update moves it.
  Vec3 afterOne = p.position;
  source->UpdateParticles(scene.get(), 0.1f);
  EXPECT_EQ(source->GetParticles()[0].trail[0], Vec3(0, 0, 0));
  EXPECT_EQ(source->GetParticles()[0].trail[1], afterOne);
  EXPECT_EQ(source->GetParticles()[0].trail[2], source->GetParticles()[0].position);
  source->UpdateParticles(scene.get(), 0.1f);
  // The three steps are 3.7, 3.4 and 3.1 long, 10.2 in all, which passes the limit of 10 only on
  // the third.
  EXPECT_TRUE(source->GetParticles().empty()) << "10 units travelled";
}

TEST_F(ParticleSourceTest, AParticleThatMovesByNoNumberDies) {
  ParticleDefinition d = Straight();
  // The NaN spreads to velocity, position and distance travelled. Any ordered comparison with NaN
  // is false, so a plain "travelled far enough" test would keep such particles forever.
  d.direction[0] = std::nanf("");
  d.initialBurst = 2;
  CParticleSource* source = Source(d);
  source->InitialUpdate(scene.get(), level);
  ASSERT_EQ(source->GetParticles().size(), 2u);
  source->UpdateParticles(scene.get(), 0.1f);
  EXPECT_TRUE(source->GetParticles().empty());
}

TEST_F(ParticleSourceTest, UnderwaterParticlesStayAroundTheCamera) {
  ParticleDefinition d = Straight();
  d.speedMin = d.speedMax = 700;
  // Far less than one step of 70 units, so the particles survive only because the travel limit
  // does not apply underwater.
  d.maxDistance = 5;
  // Underwater this is not an angle but the reach of the box around the camera, 300 units each way
  // on every axis.
  d.spread = 300;
  d.initialBurst = 30;
  CParticleSource* source = Source(d);
  EXPECT_TRUE(source->OnCommand(scene.get(), kCommandText, const_cast<char*>("uwmode 1")));
  // The mode and the camera are both set before InitialUpdate, which releases the burst.
  scene->LookAt(Vec3(1000, -200, 50), Vec3(1000, -200, 60), 0);
  source->InitialUpdate(scene.get(), level);
  // Each particle flies 14000 units in all, so it would be far outside the box if it were not
  // brought back.
  for (int i = 0; i < 200; ++i) source->UpdateParticles(scene.get(), 0.1f);
  ASSERT_EQ(source->GetParticles().size(), 30u);
  for (const Particle& p : source->GetParticles()) {
    EXPECT_LE(std::abs(p.position.x - 1000), 300.0f);
    EXPECT_LE(std::abs(p.position.y + 200), 300.0f);
    EXPECT_LE(std::abs(p.position.z - 50), 300.0f);
  }
}

TEST_F(ParticleSourceTest, TextCommandsChangeARunningSource) {
  ParticleDefinition d = Straight();
  d.particlesPerSecond = 1;
  CParticleSource* source = Source(d);
  auto send = [&](const char* line) { source->OnCommand(scene.get(), kCommandText, const_cast<char*>(line)); };
  send("pps 40");
  // 40 a second for 0.51 seconds is 20.4, so 20 particles with a margin against rounding.
  source->Emit(scene.get(), 0.51f);
  EXPECT_EQ(source->GetParticles().size(), 20u);
  struct Case {
    const char* line;
    int32_t rate;
  };
  // The cases run in order on one source: the unknown command expects the 12 set by the line
  // before it. A number too large for 32 bits ends at the maximum, and a missing one counts as 0.
  for (Case c : {Case{"pps -5", 0}, Case{"pps 99999999999", CParticleSource::kMaxParticlesPerSecond},
                 Case{"pps", 0}, Case{"pps 12 extra words are ignored", 12}, Case{"unknown 3", 12}}) {
    send(c.line);
    EXPECT_EQ(source->GetDefinition().particlesPerSecond, c.rate) << c.line;
  }
  // Console lines (id 0) are not the source's.
  ConsoleCommand typed{{"pps", "3"}, false};
  // This id carries a ConsoleCommand rather than plain text, so the rate must stay at 12.
  source->OnCommand(scene.get(), kCommandConsole, &typed);
  EXPECT_EQ(source->GetDefinition().particlesPerSecond, 12);
  // A negative rate emits nothing and returns.
  send("pps -1");
  source->RemoveAllParticles();
  source->Emit(scene.get(), 0.5f);
  EXPECT_TRUE(source->GetParticles().empty());
}

// Delay, emission and life count down together from the start, in the scene's time step.
TEST_F(ParticleSourceTest, WaitsEmitsFreezesAndLeaves) {
  ParticleDefinition d = Straight();
  d.particlesPerSecond = 10;
  CParticleSource* source = Source(d);
  float dt = scene->GetDT();
  // The half steps keep rounding from deciding on which update a timer runs out. A timer that runs
  // out during one update takes effect in the next: the delay ends in the 6th, so emission starts
  // in the 7th.
  source->SetDelay(5.5f * dt);
  source->SetEmissionTime(10.5f * dt);
  source->SetLife(18.5f * dt);
  auto updates = [&](int n) {
    for (int i = 0; i < n; ++i) source->Update(scene.get());
  };
  updates(6);
  EXPECT_TRUE(source->GetParticles().empty()) << "still waiting";
  // Updates 7 to 11 emit; the emission time of 10.5 steps runs out in the 11th.
  updates(5);
  size_t emitted = source->GetParticles().size();
  EXPECT_EQ(emitted, 2u) << "10 a second for 5 steps of " << dt;
  // A copy of the position, to show that the particles stand still once emission has ended.
  Vec3 frozen = source->GetParticles()[0].position;
  updates(8);
  EXPECT_EQ(source->GetParticles().size(), emitted);
  EXPECT_EQ(source->GetParticles()[0].position, frozen);
  EXPECT_TRUE(source->IsUpdatable());
  // Life ran out in the 19th update, and the 20th acts on it.
  updates(1);
  EXPECT_FALSE(source->IsUpdatable());
  EXPECT_FALSE(source->IsRenderable());
  level->ProcessPendingObjects(scene.get());
  // From here the pointer serves only to look the source up in the level, as the object may be
  // gone.
  EXPECT_FALSE(InLevel(source));
}

TEST_F(ParticleSourceTest, BurstWithoutRateLeavesWithItsLastParticle) {
  ParticleDefinition d = Straight();
  d.initialBurst = 20;
  d.maxDistance = 30;
  CParticleSource* source = Source(d);
  source->InitialUpdate(scene.get(), level);
  EXPECT_EQ(source->GetParticles().size(), 20u);
  int updates = 0;
  // The bound of 1000 turns a source that never leaves into a failed test instead of an endless
  // loop.
  while (InLevel(source) && updates < 1000) {
    source->Update(scene.get());
    level->ProcessPendingObjects(scene.get());
    ++updates;
  }
  EXPECT_FALSE(InLevel(source));
  // 30 units at 40 a second.
  EXPECT_NEAR(updates * scene->GetDT(), 0.75f, 2 * scene->GetDT());
}

TEST_F(ParticleSourceTest, ExhaustsStayWhenEmpty) {
  CParticleSource* source = Source(Straight());
  // With no rate and no burst the source is empty from the start, so by default its first update
  // would remove it.
  source->SetRemoveWhenEmpty(false);
  source->Update(scene.get());
  level->ProcessPendingObjects(scene.get());
  EXPECT_TRUE(InLevel(source));
}

// A template object as a particle source's parent.
class Parent : public CTemplateObject {
 public:
  // The overrides do nothing, because the tests need only the object's handle and its deletion.
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
};

TEST_F(ParticleSourceTest, CreationFunctionShapesEachParticle) {
  ParticleDefinition d = Straight();
  d.particlesPerSecond = 10;
  CParticleSource* source = Source(d);
  Parent parent;
  ASSERT_EQ(Lua("function shape(x, y, z, w, h, a, vx, vy, vz, self, parent)\n"
                "  seen = {x, y, z, w, h, a, vx, vy, vz, self, parent}\n"
                "  return x + 1, y + 2, z + 3, w * 2, h * 2, 0.5, vx, vy - 40, vz + 7\n"
                "end\n"
                "function few() return 9, 8 end\n"
                "function broken() error('no') end\n"),
            kScriptOk);
  source->SetEmitterPosition(Vec3(10, 0, 0));
  source->SetCreationFunction("shape");
  source->SetParent(&parent);
  // Time for 1.1 particles, so exactly one is made and the script is called once.
  source->Emit(scene.get(), 0.11f);
  ASSERT_EQ(source->GetParticles().size(), 1u);
  const Particle& p = source->GetParticles()[0];
  EXPECT_EQ(p.position, Vec3(11, 2, 3));
  // The trail starts from the position the script returned, not from the emitter at (10, 0, 0).
  EXPECT_EQ(p.trail[0], Vec3(11, 2, 3));
  EXPECT_EQ(p.width, 20.0f);
  EXPECT_EQ(p.height, 40.0f);
  EXPECT_EQ(p.angle, 0.5f);
  // The script was given (0, 40, 0) and returned 40 - 40 and 0 + 7 for y and z.
  EXPECT_EQ(p.velocity, Vec3(0, 0, 7));
  CScriptSystem* host = scene->GetScriptSystem();
  // The script's table cannot be read with GetGlobalNumber, so the value is copied to a global.
  // Lua counts from 1, which makes entry 8 the y velocity before the change.
  ASSERT_EQ(Lua("seen_vy = seen[8]"), kScriptOk);
  EXPECT_EQ(host->GetGlobalNumber("seen_vy"), 40.0f);
  // The handles are compared inside the script and only a 1 or 0 comes back, so the check does not
  // depend on reading a handle as a floating-point number.
  ASSERT_EQ(Lua("self_is = (seen[10] == " + std::to_string(ObjectToHandle(source)) +
                ") and 1 or 0 ; parent_is = (seen[11] == " + std::to_string(ObjectToHandle(&parent)) + ") and 1 or 0"),
            kScriptOk);
  EXPECT_EQ(host->GetGlobalNumber("self_is"), 1.0f);
  EXPECT_EQ(host->GetGlobalNumber("parent_is"), 1.0f);

  // A parent deleted since is passed as none.
  {
    // The parent dies with this block while the source still refers to it.
    auto gone = std::make_unique<Parent>();
    source->SetParent(gone.get());
  }
  EXPECT_EQ(source->GetParent(), nullptr);
  source->Emit(scene.get(), 0.1f);
  ASSERT_EQ(Lua("parent_is = seen[11]"), kScriptOk);
  EXPECT_EQ(host->GetGlobalNumber("parent_is"), 0.0f);

  // Clearing the list makes the next particle number 0 again.
  source->RemoveAllParticles();
  source->SetCreationFunction("few");
  source->Emit(scene.get(), 0.1f);
  ASSERT_EQ(source->GetParticles().size(), 1u);
  // A function that returns too few values still replaces all nine, here with zeros, so the
  // velocity is lost as well.
  EXPECT_EQ(source->GetParticles()[0].position, Vec3(9, 8, 0)) << "missing results read 0";
  EXPECT_EQ(source->GetParticles()[0].velocity, Vec3(0, 0, 0));

  source->RemoveAllParticles();
  source->SetCreationFunction("broken");
  source->Emit(scene.get(), 0.1f);
  ASSERT_EQ(source->GetParticles().size(), 1u);
  // When the function fails, its results are not used at all and the particle keeps the values
  // from the definition and the emitter.
  EXPECT_EQ(source->GetParticles()[0].position, Vec3(10, 0, 0));
  EXPECT_NEAR(source->GetParticles()[0].velocity.y, 40.0f, 1e-4f);
}

TEST_F(ParticleSourceTest, UpdateAndRenderFunctionsGetTheSource) {
  WriteSprite("Textures/Sprite/fire.tga");
  CParticleSource* source = Source(Straight());
  // The source has no particles, so without this the first update would make it leave.
  source->SetRemoveWhenEmpty(false);
  // Only the name is stored, so it can be set before the script defines the function. Rendering
  // calls the function of the same name with "Render" added, here glowRender.
  source->SetUpdateFunction("glow");
  ASSERT_EQ(Lua("updates = 0 ; renders = 0\n"
                "function glow(self) updates = updates + 1 ; last = self end\n"
                "function glowRender(self) renders = renders + 1 end\n"),
            kScriptOk);
  source->Update(scene.get());
  source->Update(scene.get());
  source->Render(nullptr, scene.get());
  CScriptSystem* host = scene->GetScriptSystem();
  EXPECT_EQ(host->GetGlobalNumber("updates"), 2.0f);
  EXPECT_EQ(host->GetGlobalNumber("renders"), 1.0f);
  EXPECT_EQ(source->GetUpdateFunction(), "glow");
}

}  // namespace
