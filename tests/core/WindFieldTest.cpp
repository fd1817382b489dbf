// The wind field: gust and vortex forces at chosen points, and how affectors age and expire.
#include <gtest/gtest.h>

#include <cmath>

#include "core/CWindField.h"
#include "core/CWindGust.h"
#include "core/CWindVortex.h"
#include "MathTestUtil.h"
#include "core/qorScene.h"

namespace {

Vec3 ForceAt(CWindAffector& affector, const Vec3& point) {
  CWindForce force;
  affector.AddForce(nullptr, point, force);
  return force.force;
}

// Direction (0.6, 0, 0.8) from (100, 20, -50): full strength 10 within 50 of the axis, none
// beyond 150, for 400 along it.
CWindGust SampleGust(float life = 5.0f) {
  return CWindGust(Vec3(100, 20, -50), 50, 150, Vec3(0.6f, 0, 0.8f), 400, 10, life);
}

TEST(WindGust, PushesAlongItsDirectionInsideItsCylinder) {
  CWindGust gust = SampleGust();
  const Vec3 origin(100, 20, -50), along(0.6f, 0, 0.8f), across(0.8f, 0, -0.6f), up(0, 1, 0);
  struct Case {
    float a;      // along the direction from the origin
    Vec3 offset;  // from the axis
    float strength;
  } cases[] = {
      {200, {}, 10},            // on the axis halfway
      {200, up * 100, 5},       // midway between the inner and the outer radius
      {200, across * 30, 10},   // within the inner radius
      {390, across * 125, 2.5f},
      {200, across * 151, 0},   // beyond the outer radius
      {-1, {}, 0},              // behind the origin
      {401, {}, 0},             // past its length
  };
  for (const Case& c : cases) {
    Vec3 force = ForceAt(gust, origin + along * c.a + c.offset);
    ExpectNear(force, along * c.strength, 1e-3f);
  }
}

// Centre (10, 5, -20); the eye widens from 100 at the centre's height to 300 at 500 above it.
CWindVortex SampleVortex(int32_t turn = 1, float life = 5.0f) {
  return CWindVortex(Vec3(10, 5, -20), 100, 300, 500, 20, 0.3f, life, turn);
}

TEST(WindVortex, SwirlsOutOfItsEyeAndIntoItFromOutside) {
  const Vec3 centre(10, 5, -20);
  struct Case {
    int32_t turn;
    Vec3 offset;  // from the centre
    Vec3 direction;  // before normalising; zero for no force
    float strength;  // (height + 100 - h) / height x 20
  } cases[] = {
      {1, {50, 0, 0}, {6, 0, -1}, 24},     // inside the eye: thrown outwards
      {1, {0, 0, 200}, {1, 0, -2}, 24},    // outside: drawn in
      {0, {0, 0, 200}, {-1, 0, -2}, 24},   // the other way round
      {1, {100, 0, 0}, {-0.2f, 0, -1}, 24},  // exactly on the eye
      {1, {0, 0, 0}, {0, 1, 6}, 24},       // on the axis: pushed along +z
      {1, {199, 250, 0}, {6, 0, -1}, 14},  // the eye is wider higher up
      {1, {201, 250, 0}, {-2, 0, -1}, 14},
      {1, {0, 500, 1099}, {1, 0, -2}, 4},  // at its top, far beyond the outer radius
      {1, {0, 0, 1101}, {}, 0},            // beyond the inner radius + 1000
      {1, {50, 501, 0}, {}, 0},            // above it
      {1, {50, -0.01f, 0}, {}, 0},         // below its centre
  };
  for (const Case& c : cases) {
    CWindVortex vortex = SampleVortex(c.turn);
    Vec3 force = ForceAt(vortex, centre + c.offset);
    if (c.strength == 0) {
      ExpectNear(force, Vec3(), 0);
      continue;
    }
    Vec3 d = c.direction.Normalized();
    ExpectNear(force, Vec3(d.x * c.strength, 0.3f, d.z * c.strength), 1e-3f);
  }
}

// A type the field does not know.
class Breeze : public CWindAffector {
 public:
  Breeze() : CWindAffector(3, Vec3(), 10) {}
  void AddForce(CSceneObject*, const Vec3&, CWindForce& force) override { force.Add(1, 1, 1); }
  float GetRadius() const override { return 1; }
};

class WindFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { PlaceCamera(Vec3()); }
  void PlaceCamera(const Vec3& position) {
    scene.SetMatrix(qorScene::kMatrixCamera, Matrix4().Translation(position));
  }
  // The scene smooths frame times; this lands it on (very nearly) the wanted one.
  float SetFrameTime(float seconds) {
    scene.SmoothDT(scene.GetDT() + 8 * (seconds - scene.GetDT()));
    return scene.GetDT();
  }
  int32_t Count() const {
    int32_t n = 0;
    while (field->GetAffector(n)) ++n;
    return n;
  }

  qorScene scene;
  CWindField* field = scene.GetWindAffectors();
};

TEST_F(WindFieldTest, KeepsCopiesOfGustsAndVorticesOnly) {
  CWindGust gust = SampleGust();
  gust.Update(&scene);
  CWindVortex vortex = SampleVortex();
  Breeze breeze;
  EXPECT_EQ(field->AddAffector(&gust), 0);
  EXPECT_EQ(field->AddAffector(&vortex), 1);
  EXPECT_EQ(field->AddAffector(&breeze), -1);
  EXPECT_EQ(field->AddAffector(nullptr), -1);
  ASSERT_EQ(Count(), 2);
  EXPECT_NE(field->GetAffector(0), &gust);
  EXPECT_EQ(field->GetAffector(0)->GetAge(), gust.GetAge());
  EXPECT_EQ(field->GetAffector(1)->GetType(), CWindAffector::kVortex);
  EXPECT_EQ(field->GetAffector(-1), nullptr);
}

TEST_F(WindFieldTest, ForcesOfOneTypeAddUpInTheAccumulator) {
  CWindGust gust = SampleGust();
  CWindVortex vortex = SampleVortex();
  field->AddAffector(&gust);
  field->AddAffector(&vortex);
  field->AddAffector(&gust);
  Vec3 point(160, 20, 30);  // on the gust's axis, 100 along it, and 15 above the vortex's centre
  Vec3 gustForce = ForceAt(gust, point), vortexForce = ForceAt(vortex, point);
  ASSERT_GT(gustForce.Length(), 0);
  ASSERT_GT(vortexForce.Length(), 0);

  CWindForce force;
  force.Add(1, 2, 3);
  field->GetForce(&scene, nullptr, point, force, CWindAffector::kGust);
  ExpectNear(force.force, Vec3(1, 2, 3) + gustForce * 2, 1e-4f);
  force.Reset();
  field->GetForce(&scene, nullptr, point, force, CWindAffector::kVortex);
  ExpectNear(force.force, vortexForce, 1e-4f);
}

TEST_F(WindFieldTest, AGustGoesInTheFirstFrameItsAgePassesItsLife) {
  CWindGust gust = SampleGust(2.0f);
  field->AddAffector(&gust);
  float age = 0;
  for (int frame = 0; frame < 100 && age <= 2.0f; ++frame) {
    age += scene.GetDT();
    field->Update(&scene);
    EXPECT_EQ(Count(), age > 2.0f ? 0 : 1) << frame;
  }
  EXPECT_GT(age, 2.0f);
}

TEST_F(WindFieldTest, LaterAffectorsMoveDownAndAreStillUpdatedThatFrame) {
  CWindGust shortGust = SampleGust(0.01f);
  CWindGust longGust = SampleGust(5.0f);
  field->AddAffector(&shortGust);
  field->AddAffector(&longGust);
  field->Update(&scene);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(field->GetAffector(0)->GetLife(), 5.0f);
  EXPECT_EQ(field->GetAffector(0)->GetAge(), scene.GetDT());
}

TEST_F(WindFieldTest, LifeMinusOneEndsAGustAtOnceButKeepsAVortexWherever) {
  CWindGust gust = SampleGust(-1.0f);
  CWindVortex vortex = SampleVortex(1, -1.0f);
  field->AddAffector(&gust);
  field->AddAffector(&vortex);
  CWindAffector* kept = field->GetAffector(1);
  field->Update(&scene);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(field->GetAffector(0), kept);

  // Far beyond its outer radius for longer than the out-of-range time, at the frame loop's
  // longest frame time: its owner (the tornado) still holds the same affector.
  PlaceCamera(Vec3(5000, 0, 0));
  float frameTime = SetFrameTime(0.04f);
  for (int frame = 0; frame * frameTime < 10100; ++frame) field->Update(&scene);
  EXPECT_EQ(field->GetAffector(0), kept);
}

TEST_F(WindFieldTest, OutOfRangeForTheWholeOutOfRangeTimeRemovesAnAffector) {
  // Long-lived, so that only distance can end them: the gust reaches 150 from its origin, the
  // vortex 300 from its centre.
  CWindGust gust = SampleGust(1e9f);
  CWindVortex vortex = SampleVortex(1, 1e9f);
  field->AddAffector(&gust);
  field->AddAffector(&vortex);
  SetFrameTime(64);
  PlaceCamera(Vec3(10, 5, -20) + Vec3(0, 0, 250));  // inside the vortex's radius only
  // The first frame outside starts the count; 157 x 64 s later it has run out.
  for (int frame = 0; frame < 157; ++frame) {
    field->Update(&scene);
    ASSERT_EQ(Count(), 2) << frame;
  }
  field->Update(&scene);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(field->GetAffector(0)->GetType(), CWindAffector::kVortex);

  // Coming back within the radius starts the count afresh.
  PlaceCamera(Vec3(10, 5, 2000));
  for (int frame = 0; frame < 150; ++frame) field->Update(&scene);
  PlaceCamera(Vec3(10, 5, -20));
  field->Update(&scene);
  PlaceCamera(Vec3(10, 5, 2000));
  for (int frame = 0; frame < 150; ++frame) field->Update(&scene);
  EXPECT_EQ(Count(), 1);
  for (int frame = 0; frame < 8; ++frame) field->Update(&scene);
  EXPECT_EQ(Count(), 0);
}

TEST_F(WindFieldTest, ClearDeletesEveryAffector) {
  CWindVortex vortex = SampleVortex(1, -1.0f);
  field->AddAffector(&vortex);
  field->AddAffector(&vortex);
  field->Clear();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(field->AddAffector(&vortex), 0);
}

TEST_F(WindFieldTest, TheSceneUpdateAgesTheFieldEveryFrameWithOrWithoutALevel) {
  CWindGust gust = SampleGust(2.0f);
  field->AddAffector(&gust);
  SetFrameTime(1.5f);
  scene.Update(&scene);
  ASSERT_EQ(Count(), 1);
  EXPECT_NEAR(field->GetAffector(0)->GetAge(), 1.5f, 1e-3f);
  scene.Update(&scene);
  EXPECT_EQ(Count(), 0);
}

}  // namespace
