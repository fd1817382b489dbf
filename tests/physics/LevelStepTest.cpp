#include <gtest/gtest.h>

#include <cmath>

#include "core/CSceneObject.h"
#include "PhysicsTestUtil.h"
#include "physics/CContactList.h"
#include "physics/CRigidBody.h"

namespace {

// A sphere that counts the pair tests it takes part in.
class CountingBody : public CRigidBody {
 public:
  CountingBody(CLevel* level, float x) : CRigidBody(level, 50, At(x, 0, 0), 1) {}
  int32_t CollideBody(CRigidBody* other, CContactList& list) override {
    ++tests;
    return CRigidBody::CollideBody(other, list);
  }
  int tests = 0;
};

float Height(const CRigidBody& body) { return static_cast<float>(dBodyGetPosition(body.body)[1]); }
float Speed(const CRigidBody& body) { return body.GetLinearVelocity().Length(); }

// Sets the scene's smoothed frame time as near to the given one as the smoothing gets.
void settleFrameTime(qorScene& scene, float frameTime) {
  for (int i = 0; i < 400; ++i) scene.SmoothDT(frameTime);
}

class LevelStep : public PhysicsTest {
 protected:
  void Pair(CRigidBody* a, CRigidBody* b) { level->AddBodyPair({a, b}); }
  // For the steps alone: an update sets the world's gravity from the script global.
  void WorldGravity(dReal g) { dWorldSetGravity(level->GetWorld(), 0, g, 0); }
};

TEST_F(LevelStep, TwoBoxesStackedOnTheGroundComeToRest) {
  TestGround ground(*level);
  // Box bodies: one sphere per box of their collision files.
  std::string large = WriteCollisionFile("stack_large.col", {Cube(100)});
  std::string small = WriteCollisionFile("stack_small.col", {Cube(50)});
  CRigidBody bottom(level.get(), large, At(0, 200, 0), 1);
  CRigidBody top(level.get(), small, At(0, 400, 0), 1);
  bottom.SyncFromDynamics();
  top.SyncFromDynamics();
  Pair(&bottom, nullptr);
  Pair(&top, nullptr);
  Pair(&top, &bottom);
  WorldGravity(-9.81);
  // What the scripts' ERP and CFM globals give a level; with both 0 the solver cannot hold a stack.
  dWorldSetERP(level->GetWorld(), 0.2);
  dWorldSetCFM(level->GetWorld(), 1e-5);

  float before[2] = {};
  for (int frame = 0; frame < 200; ++frame) {
    if (frame == 180) before[0] = Height(bottom), before[1] = Height(top);
    level->Step(&scene);
    bottom.SyncFromDynamics();
    top.SyncFromDynamics();
  }
  EXPECT_LT(Speed(bottom), 1e-3);
  EXPECT_LT(Speed(top), 1e-3);
  EXPECT_NEAR(Height(bottom), before[0], 1e-4);
  EXPECT_NEAR(Height(top), before[1], 1e-4);
  // The bottom sphere stands on the ground; the top sphere on the bottom body's box.
  float bottomRadius = bottom.shape->spheres[0].radius, topRadius = top.shape->spheres[0].radius;
  EXPECT_NEAR(Height(bottom), bottomRadius, 1e-3);
  EXPECT_NEAR(Height(top), Height(bottom) + 0.01f * bottom.shape->localBox.max.y + topRadius, 1e-3);
}

TEST_F(LevelStep, WithoutAGravityGlobalNothingMoves) {
  CRigidBody body(level.get(), 50, At(0, 500, 0), 1);
  Pair(&body, nullptr);
  WorldGravity(-9.81);  // replaced by the global, which reads 0, at every update
  for (int frame = 0; frame < 10; ++frame) level->Update(&scene);
  EXPECT_EQ(Height(body), 5.0f);
  EXPECT_EQ(Speed(body), 0.0f);
}

TEST_F(LevelStep, TheStepTimeIsTheFrameTimeClampedTo20To100Milliseconds) {
  struct Case {
    float frameTime, step;
  };
  WorldGravity(-10);
  for (const Case& c : {Case{0.005f, 0.02f}, Case{0.05f, 0.05f}, Case{0.5f, 0.1f}}) {
    settleFrameTime(scene, c.frameTime);
    CRigidBody body(level.get(), 50, At(0, 0, 0), 1);
    level->Step(&scene);
    // One step of constant gravity gives the body -10 x step of speed.
    EXPECT_NEAR(body.GetLinearVelocity().y, -10 * c.step, 1e-4) << c.frameTime;
  }
}

TEST_F(LevelStep, APausedSceneStopsTimeAndTheWorld) {
  CRigidBody body(level.get(), 50, At(0, 500, 0), 1);
  WorldGravity(-9.81);
  scene.Pause();
  level->Update(&scene);
  EXPECT_EQ(level->GetTime(), 0.0f);
  EXPECT_EQ(Speed(body), 0.0f);
  scene.Resume();
  level->Update(&scene);
  EXPECT_FLOAT_EQ(level->GetTime(), scene.GetDT());
}

TEST_F(LevelStep, PairsAreTestedWhenTheirBoxesTouchAndBothBodiesAreEnabled) {
  struct Case {
    const char* what;
    float bx;
    bool disableB, tested;
  };
  const Case cases[] = {
      {"faces touch", 100, false, true},
      {"apart", 100.5f, false, false},
      {"B disabled", 100, true, false},
  };
  for (const Case& c : cases) {
    CountingBody a(level.get(), 0), b(level.get(), c.bx);
    if (c.disableB) dBodyDisable(b.body);
    level->Clear();
    Pair(&a, &b);
    level->Step(&scene);
    EXPECT_EQ(a.tests > 0, c.tested) << c.what;
  }
}

TEST_F(LevelStep, ABodyThatDoesNotCollideLeavesTheOtherJoinedToTheWorld) {
  struct Case {
    bool bottomCollides;
    bool bottomPushed;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    level->Clear();
    CRigidBody top(level.get(), 50, At(0, 90, 0), 1), bottom(level.get(), 50, At(0, 0, 0), 1);
    bottom.collides = c.bottomCollides;
    dBodySetGravityMode(bottom.body, 0);  // floats where it is unless the top pushes it
    Pair(&top, &bottom);
    WorldGravity(-9.81);
    for (int frame = 0; frame < 5; ++frame) {
      level->Step(&scene);
      top.SyncFromDynamics();
      bottom.SyncFromDynamics();
    }
    EXPECT_EQ(bottom.GetLinearVelocity().y < -1e-3f, c.bottomPushed) << c.bottomCollides;
    EXPECT_GT(top.GetLinearVelocity().y, -9.81f * 0.25f) << c.bottomCollides;  // held, unlike a free fall
  }
}

}  // namespace
