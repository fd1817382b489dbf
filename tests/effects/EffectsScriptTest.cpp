// The effects' script functions as level scripts call them: their answers, what they build, and
// the arguments they refuse.
#include <gtest/gtest.h>

#include "../script/ScriptTestUtil.h"
#include "EffectsFixture.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "effects/CFlock.h"
#include "effects/CFlyingPapers.h"

namespace {

// Each test runs script text against the arena scene, then reads the answers back from script
// globals and looks at the C++ objects the calls left in the level.
class EffectsScript : public ScriptArenaTest {
 protected:
  long Emitters() {
    long count = 0;
    // A cast that succeeds adds one, so objects of other classes in the level do not change the
    // count.
    for (size_t i = 0; i < scene->GetLevel()->GetObjectCount(); ++i)
      count += dynamic_cast<CFlyingPapers*>(scene->GetLevel()->GetObjectAt(i)) != nullptr;
    return count;
  }
};

TEST_F(EffectsScript, SpawnPapersNeedsAGameAndALevel) {
  ASSERT_EQ(Lua("papers = SpawnPapers()"), kScriptOk);
  EXPECT_EQ(Global("papers"), 0.0f);  // no game object
  scene->SetGame(std::make_unique<CGameplay>());
  // The game object stays set, so the second answer of 0 comes from the missing level alone.
  ASSERT_TRUE(scene->SwitchLevel(nullptr));
  ASSERT_EQ(Lua("papers = SpawnPapers()"), kScriptOk);
  EXPECT_EQ(Global("papers"), 0.0f);  // no level
}

TEST_F(EffectsScript, ALevelScriptsTourOfPapersAndConstrainedParticles) {
  scene->SetGame(std::make_unique<CGameplay>());
  auto* cloth = new CTemplateObject;
  scene->AddObjectToLevel(cloth, scene->GetLevel(), true);
  scene->GetLevel()->ProcessPendingObjects(scene.get());
  SetScriptHandle(host, "cloth", cloth);
  // The flock is made before the tour and kept in a global, because the last check compares the
  // particles' collision object with it.
  ASSERT_EQ(Lua("flock = InsertFlock()"), kScriptOk);
  Tour({"expect.lua", "effects.lua"});

  EXPECT_EQ(Emitters(), 2);
  const CConstraintParticles& particles = cloth->GetConstraintParticles();
  // The size is asserted rather than expected, since the indexing below would run past a shorter
  // list.
  ASSERT_EQ(particles.GetParticles().size(), 3u);
  EXPECT_EQ(particles.GetParticles()[1].radius, 3.0f);
  const CConstraintParticles::Particle& undefined = particles.GetParticles()[2];
  EXPECT_EQ(undefined.name, "Undefined");
  EXPECT_EQ(undefined.weight, 1.0f);
  EXPECT_EQ(undefined.radius, 1.0f);
  EXPECT_EQ(particles.GetParticles()[1].weight, 2.0f);
  EXPECT_EQ(particles.GetParticles()[1].friction, 0.5f);
  EXPECT_EQ(particles.GetParticles()[1].acceleration, Vec3(5, 0, 0));
  ASSERT_EQ(particles.GetSoftConstraints().size(), 1u);
  EXPECT_EQ(particles.GetSoftConstraints()[0].rest, 100.0f);
  EXPECT_EQ(particles.GetConstraints().size(), 1u);
  ASSERT_EQ(particles.GetBones().size(), 1u);
  EXPECT_EQ(particles.GetBones()[0].origin, 0);
  EXPECT_EQ(particles.GetBones()[0].axis[1], 1);
  EXPECT_EQ(particles.GetGravity(), Vec3());
  ASSERT_EQ(particles.GetCollisionObjects().size(), 1u);
  // The list stores handles, so the entry is resolved to its object before the comparison.
  EXPECT_EQ(HandleToObject(particles.GetCollisionObjects()[0]), GlobalObject(host, "flock"));
}

}  // namespace
