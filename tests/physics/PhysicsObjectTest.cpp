/*
 * Checks how physics objects bring bodies, joints and collision pairs into a level, follow their
 * main body and take everything out again. Small object classes create bodies in CreateBodies and
 * hand them over through AdoptBody and AdoptJoint. The tests enter such objects into the fixture's
 * level, run frames where motion matters, and read the outcome from the level's lists, the
 * object's matrix or the dynamics world's own export. Level and scene are shared by the cases of a
 * test, so each loop over cases clears or remakes the level first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "PhysicsTestUtil.h"
#include "core/CommandRecord.h"
#include "physics/CBox.h"
#include "physics/CContactList.h"

namespace {

// The bodies and joints the world holds, counted in its own export.
struct WorldContents {
  int bodies = 0, joints = 0;
};

// Counts by matching the text that opens each body and joint record in the export. This finds
// bodies and joints that the world still holds even when the level's own lists have dropped them.
WorldContents Contents(dWorldID world) {
  std::FILE* file = std::tmpfile();
  dWorldExportDIF(world, file, "w");
  // The stream was just written, so it must be repositioned before it may be read, and the reading
  // has to start at the top.
  std::rewind(file);
  WorldContents contents;
  char line[256];
  while (std::fgets(line, sizeof line, file)) {
    std::string text = line;
    if (text.find("= dynamics.body {") != std::string::npos) ++contents.bodies;
    if (text.find("_joint {") != std::string::npos) ++contents.joints;
  }
  std::fclose(file);
  return contents;
}

// Bodies that no dynamics moves, as a model body of construction kind 5 has.
class StaticBlock : public CPhysicsObject {
 public:
  bool CreateBodies(qorScene*, CLevel* level) override {
    AdoptBody(new CRigidBody(level, Cube(50), At(0, 0, 0), 1, CRigidBody::kBuildStatic));
    return true;
  }
};

// A crate with a wheel held by a joint, as a car holds its wheels.
class WheeledCrate : public Crate {
 public:
  using Crate::Crate;
  // The crate's bodies come first because the joint attaches to Body(). The joint is made without
  // a joint group, so emptying the contact group never removes it; adopting it ties it to the
  // object's lifetime.
  bool CreateBodies(qorScene* scene, CLevel* level) override {
    Crate::CreateBodies(scene, level);
    auto* wheel = new CRigidBody(level, 30, At(0, 400, 200), 1);
    AdoptBody(wheel);
    dJointID joint = dJointCreateBall(level->GetWorld(), nullptr);
    dJointAttach(joint, Body().body, wheel->body);
    AdoptJoint(joint);
    return true;
  }
};

// A child part that counts in its parent's compound box while it says so.
class Part : public CPhysicsObject {
 public:
  bool IsCollidable() const override { return collidable; }
  bool collidable = true;
};

class PhysicsObjectTest : public PhysicsTest {
 protected:
  // Matches a pair in either order and counts repeats, so a pair registered a second time in
  // reverse gives 2 instead of 1.
  size_t PairsBetween(const CPhysicsObject& a, const CPhysicsObject& b) const {
    size_t n = 0;
    for (const BodyPair& pair : level->GetBodyPairs()) {
      for (CRigidBody* x : a.GetBodies())
        for (CRigidBody* y : b.GetBodies()) n += (pair.a == x && pair.b == y) || (pair.a == y && pair.b == x);
    }
    return n;
  }
  // A pair with the world holds the body in a and null in b.
  size_t WorldPairs(const CPhysicsObject& object) const {
    size_t n = 0;
    for (const BodyPair& pair : level->GetBodyPairs())
      for (CRigidBody* body : object.GetBodies()) n += pair.a == body && !pair.b;
    return n;
  }
  std::string CrateFile() { return WriteCollisionFile("crate.col", {Cube(50)}); }
};

TEST_F(PhysicsObjectTest, ABoxIsAScriptedModelUnlessTheLevelHasATerrain) {
  std::unique_ptr<CPMTemplate> model = BoxModel("box", Cube(40));
  for (bool terrain : {false, true}) {
    // A new level for each round keeps the first round free of terrain and the second free of the
    // first round's box.
    RemakeLevel();
    std::unique_ptr<TestGround> ground = terrain ? std::make_unique<TestGround>(*level) : nullptr;
    auto* box = new CBox;
    box->SetTemplate(model.get());
    box->SetLocalMatrix(At(0, 300, 0));
    Enter(box);
    EXPECT_EQ(box->GetKind(), kKindPhysicsObject);
    ASSERT_EQ(box->GetBodies().size(), terrain ? 1u : 0u) << terrain;
    EXPECT_EQ(level->GetBodies().size(), box->GetBodies().size());
    if (!terrain) continue;
    const CRigidBody& body = *box->GetBodies().front();
    EXPECT_EQ(body.kind, CRigidBody::kBox);
    EXPECT_EQ(body.owner, box);
    EXPECT_EQ(body.shape->localBox.max, Vec3(40, 40, 40));
    EXPECT_EQ(WorldPairs(*box), 1u);
    // The reference to the body is not used past this point, because removing the box takes its
    // body away.
    Remove(box);
    // A box without a model has no box to give its body.
    EXPECT_TRUE(Enter(new CBox)->GetBodies().empty());
  }
}

TEST_F(PhysicsObjectTest, PairsAreRegisteredOnceWhenAnObjectEnters) {
  std::string file = CrateFile();
  struct Case {
    const char* what;
    std::function<CPhysicsObject*()> first, second;
    bool walkAgain;
    size_t between, worldPairs;
  };
  auto crate = [&] { return new Crate(file, At(0, 100, 0)); };
  auto fixed = [] { return new StaticBlock; };
  auto tornado = [&] {
    Crate* odd = crate();
    odd->SetKind(kKindTornado);
    return odd;
  };
  auto loner = [&] {
    Crate* alone = crate();
    alone->pairsWithObjects = false;
    alone->pairsWithWorld = false;
    return alone;
  };
  // The pairs are counted over both objects. Two crates give one pair between them and one each
  // with the world; a static block adds no world pair, so with a crate the sum is 1. The loner
  // refuses both sorts, which leaves only the other crate's world pair.
  const Case cases[] = {
      {"two crates", crate, crate, true, 1, 2},
      {"two static blocks", fixed, fixed, true, 0, 0},
      {"a crate and a static block", fixed, crate, false, 1, 1},
      {"an object of another kind", tornado, crate, false, 0, 2},
      {"an object that pairs with nothing", crate, loner, false, 0, 1},
  };
  for (const Case& c : cases) {
    level->Clear();
    TestGround ground(*level);
    CPhysicsObject* a = Enter(c.first());
    // The first object entered an otherwise empty level, so a pair between the two can only come
    // from this second entry.
    CPhysicsObject* b = Enter(c.second());
    // Walking the objects again finds only pairs the level holds, if in reverse.
    if (c.walkAgain) a->AddCollisionPairs(&scene, level.get());
    EXPECT_EQ(PairsBetween(*a, *b), c.between) << c.what;
    EXPECT_EQ(WorldPairs(*a) + WorldPairs(*b), c.worldPairs) << c.what;
  }
}

TEST_F(PhysicsObjectTest, TheObjectTakesItsMainBodysPoseOnlyWhileItsDynamicsBodyIsEnabled) {
  TestGround ground(*level);
  Crate* crate = Enter(new Crate(CrateFile(), At(0, 500, 0)));
  Gravity(-9.81);
  for (int frame = 0; frame < 5; ++frame) Frame();
  float fallen = crate->GetLocalMatrix().GetTranslation().y;
  EXPECT_LT(fallen, 500.0f);
  EXPECT_EQ(crate->GetLocalMatrix().GetTranslation(), crate->Body().GetTransform().GetTranslation());

  crate->DisableBodies();
  // The dynamics world works in hundredths of the scene's units, so height 1 here is 100 in the
  // object's matrix.
  dBodySetPosition(crate->Body().body, 0, 1, 0);
  Frame();
  EXPECT_EQ(crate->Body().GetTransform().GetTranslation(), Vec3(0, 100, 0));  // synchronised
  EXPECT_EQ(crate->GetLocalMatrix().GetTranslation().y, fallen);               // but not copied
  crate->EnableBodies();
  Frame();
  // Below 100 means the fall went on from the place set by hand, and that the object follows its
  // body again.
  EXPECT_LT(crate->GetLocalMatrix().GetTranslation().y, 100.0f);
}

TEST_F(PhysicsObjectTest, TheBodyBoxRecordAndGetBodyBoxAnswerWithTheMainBodysScaledBox) {
  TestGround ground(*level);
  Matrix4 pose;
  pose.Scaling(2, 1, 1);
  pose = pose * At(0, 500, 0);
  Crate* crate = Enter(new Crate(CrateFile(), pose));
  CBoundingBox scaled;
  crate->Body().GetScaledBox(scaled);
  EXPECT_EQ(scaled.max.x, 2 * crate->Body().shape->localBox.max.x);

  // The box starts at zero, so matching values can only have been written by the command.
  CBoundingBox box{};
  CommandRecord record{};
  record.type = kRecordBodyBox;
  record.box = &box;
  crate->OnCommand(&scene, kCommandRecord, &record);
  EXPECT_EQ(box.max, scaled.max);
  EXPECT_EQ(box.min, scaled.min);
  CBoundingBox viaCall{};
  EXPECT_TRUE(crate->GetBodyBox(&viaCall));
  EXPECT_EQ(viaCall.max, scaled.max);
  EXPECT_TRUE(crate->GetBodyBox(nullptr));

  // Without bodies, and for other records, the box is left as it was.
  CPhysicsObject empty;
  CBoundingBox untouched = Cube(7);
  record.box = &untouched;
  empty.OnCommand(&scene, kCommandRecord, &record);
  // The call answers true even without bodies, so its result does not tell whether the box was
  // filled in.
  EXPECT_TRUE(empty.GetBodyBox(&untouched));
  record.type = kRecordPlaceAt;
  crate->OnCommand(&scene, kCommandRecord, &record);
  EXPECT_EQ(untouched.max, Vec3(7, 7, 7));
}

TEST_F(PhysicsObjectTest, ARemovedObjectLeavesNoBodyOrJointInTheWorld) {
  TestGround ground(*level);
  Gravity(-9.81);
  std::string file = CrateFile();
  WheeledCrate* wheeled = Enter(new WheeledCrate(file, At(0, 300, 0)));
  Crate* other = Enter(new Crate(file, At(0, 100, 0)));
  // This crate lives on the stack and enters with false, so the level must not delete it.
  Crate kept(file, At(500, 100, 0));
  Enter(&kept, false);
  for (int frame = 0; frame < 20; ++frame) Frame();
  // Two bodies of the wheeled crate and one each of the others; the ground adds none. The single
  // joint is the wheel's, which also shows that no contact joint outlives its frame.
  EXPECT_EQ(Contents(level->GetWorld()).bodies, 4);
  EXPECT_EQ(Contents(level->GetWorld()).joints, 1);

  // A copy of the list, taken before the removal. Its pointers are only compared afterwards, never
  // followed.
  std::vector<CRigidBody*> gone = wheeled->GetBodies();
  Remove(wheeled);
  EXPECT_EQ(Contents(level->GetWorld()).bodies, 2);
  EXPECT_EQ(Contents(level->GetWorld()).joints, 0);
  for (const BodyPair& pair : level->GetBodyPairs()) {
    for (CRigidBody* body : gone) EXPECT_TRUE(pair.a != body && pair.b != body);
  }
  EXPECT_EQ(level->GetBodies().size(), 2u);
  // More frames after the removal make the world step without the wheeled crate, where a leftover
  // pair or joint would still take part.
  for (int frame = 0; frame < 20; ++frame) Frame();
  EXPECT_TRUE(std::isfinite(other->GetLocalMatrix().GetTranslation().y));

  // An object the level does not own lets its bodies go with the level's objects.
  level->Clear();
  EXPECT_EQ(Contents(level->GetWorld()).bodies, 0);
  EXPECT_TRUE(kept.GetBodies().empty());
}

TEST_F(PhysicsObjectTest, ACompoundBodysBoxTakesInItsRenderableCollidableChildParts) {
  std::unique_ptr<CPMTemplate> door = BoxModel("door", Cube(50));
  std::string file = CrateFile();
  struct Case {
    const char* what;
    bool compound, renderable, collidable, grows;
  };
  const Case cases[] = {
      {"a collidable child", true, true, true, true},
      {"the child hidden", true, false, true, false},
      {"the child not collidable", true, true, false, false},
      {"compound cleared", false, true, true, false},
  };
  for (const Case& c : cases) {
    level->Clear();
    TestGround ground(*level);
    Crate* body = Enter(new Crate(file, At(0, 500, 0)));
    Part part;
    part.SetTemplate(door.get());
    part.SetParent(body);
    // The door spans 50 either way, so the part reaches from x = 250 to 350, while the crate's own
    // box ends at 50. The bound of 350 below is therefore met only when the part is taken in.
    part.SetLocalMatrix(At(300, 0, 0));
    part.SetRenderable(c.renderable);
    part.collidable = c.collidable;
    body->Body().compound = c.compound;
    body->Body().SyncFromDynamics();
    CBoundingBox world;
    body->Body().GetWorldBox(world);
    EXPECT_EQ(world.max.x >= 350.0f, c.grows) << c.what;

    // A ball dropping onto the child part, well beyond the body's own box.
    CRigidBody ball(level.get(), 20, At(300, 568, 0), 1);
    // The part's top is at y = 550 and the ball's lowest point now at 540, an overlap of 10. Its
    // nearest point in x is 280, far from the crate's own box, so a contact can come only from the
    // part.
    ball.SetPose(At(300, 560, 0));
    CContactList list(level->GetWorld(), level->GetContactGroup());
    // Called directly rather than through a level step, so neither a registered pair nor gravity
    // affects the count.
    int32_t contacts = ball.CollideBody(&body->Body(), list);
    EXPECT_EQ(contacts > 0, c.grows) << c.what;
    if (c.grows) {
      // The contact is credited to the object that owns the compound body, not to the part that
      // was hit.
      EXPECT_EQ(ball.lastTouched.Get(), body) << c.what;
    }
    // The part is destroyed at the end of this round while its parent stays in the level until the
    // next Clear, so it is detached first.
    part.SetParent(nullptr);
  }
}

}  // namespace
