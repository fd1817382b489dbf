// The flock: members joined through "Add", their pair forces, targets, steering, the wrap around
// the camera, the scenery, and members that a script destroys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "EffectsFixture.h"
#include "core/CTemplateObject.h"
#include "core/ConsoleCommand.h"
#include "core/ObjectHandle.h"
#include "effects/CFlock.h"
#include "effects/CWind.h"
#include "script/CScriptSystem.h"

namespace {

// The flock sits in the level, but the tests step it themselves: they add members by a command
// line or by AddMember, call Update, and read the outcome from GetMembers.
class Flock : public EffectsScene {
 protected:
  void SetUp() override {
    EffectsScene::SetUp();
    // The camera stands at x = 0 and z = 0, so a member's x and z in these tests are also its
    // offsets from the camera.
    scene->LookAt(Vec3(0, -500, 0), Vec3(0, -500, 1000), 0);
    flock = new CFlock;
    level->QueueObject(flock, true);
    level->ProcessPendingObjects(scene.get());
  }
  // A level object the level owns, placed at the point.
  CTemplateObject* Bird(const Vec3& at, float scale = 1.0f) {
    auto* bird = new CTemplateObject;
    // The scaling comes first in the product, so it does not touch the translation: a bird at (10,
    // -300, 20) with scale 2 still stands at (10, -300, 20).
    bird->SetLocalMatrix(Matrix4().Scaling(scale, scale, scale) * Matrix4().Translation(at));
    level->QueueObject(bird, true);
    level->ProcessPendingObjects(scene.get());
    return bird;
  }
  void SetHandle(const char* name, const CSceneObject* object) { SetScriptHandle(scene->GetScriptSystem(), name, object); }
  void Lua(const std::string& text) {
    ASSERT_EQ(scene->GetScriptSystem()->RunBuffer(scene.get(), text.data(), text.size(), nullptr), kScriptOk);
  }
  bool Line(const char* text) {
    // OnCommand gets a pointer to writable text, which a literal cannot give, so the line is
    // copied into a string that lives until the call returns.
    std::string line = text;
    return flock->OnCommand(scene.get(), kCommandText, line.data());
  }

  CFlock* flock = nullptr;
};

TEST_F(Flock, AddTakesTheTemplateObjectAScriptFunctionNames) {
  CTemplateObject* bird = Bird(Vec3(10, -300, 20), 2.0f);
  SetHandle("bird", bird);
  // The wind serves as a valid object of the wrong class. Were there none in the level, the global
  // would stay nil and "Add Wind" would test something else.
  for (size_t i = 0; i < level->GetObjectCount(); ++i)
    if (dynamic_cast<CWind*>(level->GetObjectAt(i))) SetHandle("wind", level->GetObjectAt(i));
  // The functions cover the kinds of answer a script can give: a template object, an object of
  // another class, a plain number, and an error instead of an answer.
  Lua("function Bird() return bird end "
      "function Wind() return wind end "
      "function Five() return 5 end "
      "function Broken() error('no bird') end");
  // All lines go to the same flock, so the counts add up and the order matters. The first three
  // lines each add the same bird, whatever the case of the word, the spaces or the extra words;
  // the rest leave the count at 3.
  struct Case {
    const char* line;
    size_t members;
  } cases[] = {
      {"Add Bird", 1},        {"ADD Bird extra words here", 2}, {"add   Bird", 3},
      {"Remove Bird", 3},     {"Add", 3},                        {"Add Wind", 3},
      {"Add Five", 3},        {"Add Broken", 3},                 {"Add NoSuchFunction", 3},
  };
  for (const Case& c : cases) {
    Line(c.line);
    EXPECT_EQ(flock->GetMembers().size(), c.members) << c.line;
  }
  // The console's token form is not the flock's.
  ConsoleCommand command{{"Add", "Bird"}};
  flock->OnCommand(scene.get(), kCommandConsole, &command);
  EXPECT_EQ(flock->GetMembers().size(), 3u);

  // Place and scale come from the bird's matrix. No update has run yet, so the speed is still the
  // one a member starts with.
  const CFlockMember& member = flock->GetMembers()[0];
  EXPECT_EQ(member.position, Vec3(10, -300, 20));
  EXPECT_NEAR(member.scale.x, 2.0f, 1e-5f);
  EXPECT_NEAR(member.scale.z, 2.0f, 1e-5f);
  EXPECT_NEAR(member.direction.Length(), 1.0f, 1e-5f);
  EXPECT_EQ(member.speed, 0.1f);
}

TEST_F(Flock, ASixtyFifthMemberIsRefused) {
  CTemplateObject* bird = Bird(Vec3(0, -300, 0));
  // One bird can fill every place because the flock accepts the same object more than once.
  for (int i = 0; i < CFlock::kMaxMembers; ++i) ASSERT_TRUE(flock->AddMember(scene.get(), bird));
  EXPECT_FALSE(flock->AddMember(scene.get(), bird));
  EXPECT_EQ(flock->GetMembers().size(), 64u);
  EXPECT_EQ(Count("Flock is full: 64 members"), 1);
  // A full flock must also get through an update.
  flock->Update(scene.get());
}

// The angle between a member's horizontal heading and the way to its target.
float angleToTarget(const CFlockMember& member) {
  // Height is left out of both vectors, so a member that is climbing or diving toward its target
  // is judged by its turn alone.
  Vec3 heading = Vec3(member.direction.x, 0, member.direction.z).Normalized();
  Vec3 way = Vec3(member.target.x - member.position.x, 0, member.target.z - member.position.z).Normalized();
  // Rounding can bring the dot product of two unit vectors slightly above 1, where acos gives no
  // number, hence the clamp.
  return std::acos(std::clamp(Vec3Dot(heading, way), -1.0f, 1.0f));
}

TEST_F(Flock, ALoneMemberSteersOnlyTowardItsTargetWhichStaysInItsBand) {
  CTemplateObject* bird = Bird(Vec3(0, -500, 300));
  flock->AddMember(scene.get(), bird);
  // The seed fixes the random sequence, so every run draws the same target.
  crt::srand(21);
  flock->Update(scene.get());  // the first update picks a target for at least 5 s
  Vec3 target = flock->GetMembers()[0].target;
  float angle = angleToTarget(flock->GetMembers()[0]);
  for (int update = 0; update < 400; ++update) {
    flock->Update(scene.get());
    const CFlockMember& member = flock->GetMembers()[0];
    // With no second member there are no pairs, so the pair forces must stay exactly zero.
    EXPECT_EQ(member.alignment, Vec3());
    EXPECT_EQ(member.attraction, Vec3());
    EXPECT_EQ(member.neighbours, 0);
    EXPECT_GE(member.target.y, -1500.0f);
    EXPECT_LE(member.target.y, -100.0f);
    EXPECT_GE(member.targetWeight, 0.7f);
    EXPECT_LE(member.targetWeight, 1.0f);
    EXPECT_LE(std::fabs(member.pitch), 0.8f);
    EXPECT_GE(member.speed, 50.0f);
    EXPECT_LE(member.speed, 401.0f);
    // Within 4.5 s (90 updates of 0.05 s) it has turned to its first target.
    if (update == 90) {
      // An unchanged target shows that both angles are measured to the same goal. The turn counts
      // if the angle is now below 0.35 radians and also smaller than it was at the start.
      ASSERT_EQ(member.target, target);
      EXPECT_LT(angleToTarget(member), std::min(angle, 0.35f));
    }
  }
  // The object is drawn where the flock placed it, heading along its matrix's z row.
  const CFlockMember& member = flock->GetMembers()[0];
  const Matrix4& local = bird->GetLocalMatrix();
  EXPECT_NEAR(local.m[2][0], member.direction.x, 1e-5f);
  EXPECT_NEAR(local.m[2][2], member.direction.z, 1e-5f);
}

TEST_F(Flock, PairsDrawTheirMembersTogetherAndLineUpTheirHeadings) {
  crt::srand(4);
  flock->AddMember(scene.get(), Bird(Vec3(0, -500, 300)));
  flock->AddMember(scene.get(), Bird(Vec3(100, -500, 300)));
  // The headings are copied before the update, because the update turns the members while the
  // alignment is worked out from the headings they had before it.
  Vec3 firstHeading = flock->GetMembers()[0].direction, secondHeading = flock->GetMembers()[1].direction;
  flock->Update(scene.get());
  const CFlockMember& a = flock->GetMembers()[0];
  const CFlockMember& b = flock->GetMembers()[1];
  // For this pair, 100 apart, the weight is 489900 / 490000, about 0.9998, so the expected pull w
  // / 4 is about 0.24995.
  float w = (490000.0f - 100.0f) / 490000.0f;
  EXPECT_EQ(a.neighbours, 1);
  // Pulled toward each other by w / 4 along the line between them.
  EXPECT_NEAR(a.attraction.x, w / 4, 1e-5f);
  // The second bird stands at the larger x, so its pull points toward -x and the first one's
  // toward +x.
  EXPECT_NEAR(b.attraction.x, -w / 4, 1e-5f);
  // The alignment is the other's heading, weighed, less its own.
  Vec3 expected = secondHeading * w - firstHeading;
  EXPECT_NEAR((a.alignment - expected).Length(), 0.0f, 1e-5f);
  EXPECT_NEAR((b.alignment - (firstHeading * w - secondHeading)).Length(), 0.0f, 1e-5f);
}

TEST_F(Flock, AMemberFarEastOfTheCameraReappearsFiveThousandFurtherWest) {
  flock->AddMember(scene.get(), Bird(Vec3(2600, -500, -3000)));
  flock->Update(scene.get());
  const CFlockMember& member = flock->GetMembers()[0];
  // Both axes wrap in the same update: x goes from 2600 to -2400 and z from -3000 to 2000. The
  // tolerance of 30 leaves room for the member's own flight during that update.
  EXPECT_NEAR(member.position.x, 2600.0f - 5000.0f, 30.0f);
  EXPECT_NEAR(member.position.z, -3000.0f + 5000.0f, 30.0f);
}

TEST_F(Flock, AMemberThatMeetsTheSceneryIsPushedOutAndRetargets) {
  // The bird starts 50 above the ground, so a sphere of radius 100 around it reaches 50 too deep
  // and is pushed up from -350 to -300.
  AddGround(-400.0f);
  flock->AddMember(scene.get(), Bird(Vec3(0, -350, 300)));
  crt::srand(8);
  flock->Update(scene.get());
  const CFlockMember& member = flock->GetMembers()[0];
  EXPECT_GE(member.position.y, -300.0f - 1e-3f);  // 100, the member's radius, above the ground
  // A timer at zero makes the next update choose another target, which the last check confirms.
  EXPECT_EQ(member.retargetTimer, 0.0f);
  Vec3 target = member.target;
  flock->Update(scene.get());
  EXPECT_NE(member.target, target);
}

TEST_F(Flock, AMemberWhoseObjectIsDestroyedIsForgotten) {
  CTemplateObject* kept = Bird(Vec3(0, -500, 300));
  CTemplateObject* doomed = Bird(Vec3(50, -500, 300));
  flock->AddMember(scene.get(), kept);
  flock->AddMember(scene.get(), doomed);
  flock->Update(scene.get());
  level->QueueRemoval(doomed);
  // The object is destroyed here, so doomed must not be used after this line. The flock holds a
  // handle, which no longer leads to an object, and its next update has to drop the member.
  level->ProcessPendingObjects(scene.get());
  flock->Update(scene.get());
  ASSERT_EQ(flock->GetMembers().size(), 1u);
  EXPECT_EQ(HandleToObject(flock->GetMembers()[0].object), kept);
}

}  // namespace
