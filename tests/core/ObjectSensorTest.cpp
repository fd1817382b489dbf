// The object sensor: double-buffered registration, the free-spot test and the view cone.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/CLevel.h"
#include "core/CObjectSensor.h"
#include "render/CPMTemplate.h"
#include "core/CTemplateObject.h"
#include "TempDirectory.h"
#include "core/qorScene.h"

namespace {

class SizedTemplate : public CPMTemplate {
 public:
  explicit SizedTemplate(float radius) { m_radius = radius; }
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
};

class SensedObject : public CTemplateObject {
 public:
  SensedObject(CPMTemplate* modelTemplate, const Vec3& position) {
    SetTemplate(modelTemplate);
    SetLocalMatrix(Matrix4().Translation(position));
  }
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
};

class ObjectSensorTest : public ::testing::Test {
 protected:
  void SetUp() override { sensor.InitialUpdate(nullptr, nullptr); }
  SensedObject* Make(const Vec3& position, CPMTemplate* modelTemplate = nullptr) {
    objects.push_back(std::make_unique<SensedObject>(modelTemplate ? modelTemplate : &car, position));
    return objects.back().get();
  }

  SizedTemplate car{20.0f};
  SizedTemplate truck{60.0f};
  std::vector<std::unique_ptr<SensedObject>> objects;
  CObjectSensor sensor;
};

TEST_F(ObjectSensorTest, ObjectsAreSeenForOneFrameFromWhenTheyAskToBe) {
  SensedObject* later = Make(Vec3(0, 0, 0));
  SensedObject* now = Make(Vec3(500, 0, 0));
  SensedObject* unmodelled = Make(Vec3(1000, 0, 0));
  unmodelled->SetTemplate(nullptr);
  sensor.Register(later, true);
  sensor.Register(now, false);
  sensor.Register(unmodelled, false);
  sensor.Register(nullptr, false);
  EXPECT_TRUE(sensor.IsFree(nullptr, Vec3(0, 0, 0), 30));
  EXPECT_FALSE(sensor.IsFree(nullptr, Vec3(500, 0, 0), 30));
  EXPECT_TRUE(sensor.IsFree(nullptr, Vec3(1000, 0, 0), 30));

  sensor.Update(nullptr);
  EXPECT_FALSE(sensor.IsFree(nullptr, Vec3(0, 0, 0), 30));
  EXPECT_TRUE(sensor.IsFree(nullptr, Vec3(500, 0, 0), 30));

  sensor.Update(nullptr);
  EXPECT_TRUE(sensor.IsFree(nullptr, Vec3(0, 0, 0), 30));
}

TEST_F(ObjectSensorTest, ASpotIsTakenWhenAnotherObjectOverlapsItAcross) {
  SensedObject* parked = Make(Vec3(100, 0, 100));
  SensedObject* asking = Make(Vec3(140, 0, 100));
  Make(Vec3(-500, 0, 0), &truck);
  for (SensedObject* object : {parked, asking}) sensor.Register(object, false);
  sensor.Register(objects.back().get(), false);
  struct Case {
    Vec3 spot;
    bool free;
  } cases[] = {
      {{149.9f, 0, 100}, false},  // the radii 20 + 30 overlap
      {{150.1f, 0, 100}, true},
      {{130, 900, 130}, false},   // height does not count
      {{-415, 0, 0}, false},      // the truck's own radius
      {{-405, 0, 0}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(sensor.IsFree(asking, c.spot, 30), c.free) << c.spot.x;
  // The asking object never takes its own spot.
  EXPECT_TRUE(sensor.IsFree(asking, Vec3(180, 0, 100), 30));
  EXPECT_FALSE(sensor.IsFree(nullptr, Vec3(180, 0, 100), 30));
}

TEST_F(ObjectSensorTest, TheConeFindsOtherObjectsInRegistrationOrder) {
  // Looking along +x from the origin, 30 degrees either side, 1000 far; every radius is 20.
  SensedObject* viewer = Make(Vec3(0, 0, 0));
  SensedObject* ahead = Make(Vec3(900, 0, 0));
  Make(Vec3(300, 0, 300));                         // 45 degrees off the axis
  SensedObject* edge = Make(Vec3(300, 0, 185));    // 31.7 degrees off, reached by its radius
  Make(Vec3(-300, 0, 0));                          // behind
  SensedObject* reaching = Make(Vec3(1019, 0, 0));  // its radius reaches back into range
  Make(Vec3(1021, 0, 0));
  for (const auto& object : objects) sensor.Register(object.get(), true);
  sensor.Update(nullptr);

  std::vector<CTemplateObject*> found;
  EXPECT_TRUE(sensor.FindInCone(viewer, Vec3(), Vec3(1, 0, 0), 3.14159265f / 6, 1000, found));
  EXPECT_EQ(found, (std::vector<CTemplateObject*>{ahead, edge, reaching}));

  // Nothing lies up there: the result only says whether the vector holds anything.
  std::vector<CTemplateObject*> earlier = {viewer};
  EXPECT_TRUE(sensor.FindInCone(viewer, Vec3(), Vec3(0, 1, 0), 0.1f, 50, earlier));
  EXPECT_EQ(earlier.size(), 1u);
  earlier.clear();
  EXPECT_FALSE(sensor.FindInCone(viewer, Vec3(), Vec3(0, 1, 0), 0.1f, 50, earlier));
}

TEST(ObjectSensorCone, ConeTestCases) {
  const float pi = 3.14159265f;
  struct Case {
    float halfAngle;
    Vec3 centre;
    float radius;
    bool accepted;
  } cases[] = {
      // On the axis in front, within range, for narrow and wide cones.
      {0.01f, {0, 0, 500}, 1, true},
      {pi / 4, {0, 0, 500}, 1, true},
      {1.5f, {0, 0, 500}, 1, true},
      {pi / 4, {0, 0, 0}, 1, true},        // centred on the apex
      {pi / 4, {0, 0, 1011}, 10, false},   // beyond the range by more than its radius
      {pi / 4, {0, 0, 1009}, 10, true},
      {pi / 4, {600, 0, 500}, 10, false},  // outside the angle
      {pi / 4, {520, 0, 500}, 20, true},   // outside the angle, but its radius reaches in
      {pi / 3, {0, 0, -5}, 10, true},      // behind the apex, holding it
      {pi / 3, {0, 0, -5}, 4, false},      // behind the apex, clear of it
      {pi / 6, {0, 0, -6}, 4, false},      // in the grown cone's tip, still clear of the apex
      {80 * pi / 180, {10, 0, -1}, 3, true},  // beside and a little behind a wide cone's apex
  };
  for (const Case& c : cases) {
    ConeQuery cone = {Vec3(), Vec3(0, 0, 1), c.halfAngle, 1000};
    EXPECT_EQ(CObjectSensor::TestCone(cone, c.centre, c.radius), c.accepted)
        << c.halfAngle << " " << c.centre.x << " " << c.centre.z << " " << c.radius;
  }
}

TEST_F(ObjectSensorTest, ObjectInfoIsTheDrawPositionAndTheTemplateRadius) {
  SensedObject* truckObject = Make(Vec3(1, 2, 3), &truck);
  Vec3 position;
  float radius = 0;
  EXPECT_EQ(CObjectSensor::GetObjectInfo(truckObject, position, radius), &truck);
  EXPECT_EQ(position, Vec3(1, 2, 3));
  EXPECT_EQ(radius, 60.0f);
}

// The scene's sensor, flipped by the scene's update while a level is current.
class SceneSensorTest : public InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    scene = std::make_unique<qorScene>();
    for (const char* name : {"arena", "menu"}) ASSERT_TRUE(scene->LoadEmptyLevel(name));
    sensor = scene->GetSensor();
  }
  void TearDown() override {
    scene.reset();
    InTempDirectory::TearDown();
  }
  // Added to the level, and registered for the rest of this frame.
  void Place(CLevel* level, SensedObject* object, bool owned) {
    scene->AddObjectToLevel(object, level, owned);
    level->ProcessPendingObjects(scene.get());
    sensor->Register(object, false);
  }
  bool Seen(const Vec3& position) const { return !sensor->IsFree(nullptr, position, 1); }

  SizedTemplate car{20.0f};
  std::unique_ptr<qorScene> scene;
  CObjectSensor* sensor = nullptr;
};

TEST_F(SceneSensorTest, FlipsOnlyWhileALevelIsCurrent) {
  SensedObject waiting(&car, Vec3(0, 0, 0));
  sensor->Register(&waiting, true);
  scene->Update(scene.get());
  EXPECT_FALSE(Seen(Vec3(0, 0, 0)));
  ASSERT_TRUE(scene->SwitchLevel("arena"));
  scene->Update(scene.get());
  EXPECT_TRUE(Seen(Vec3(0, 0, 0)));
  scene->Update(scene.get());
  EXPECT_FALSE(Seen(Vec3(0, 0, 0)));
}

TEST_F(SceneSensorTest, ObjectsALevelLetsGoAreNoLongerFound) {
  CLevel* arena = scene->FindLevel("arena");
  SensedObject removed(&car, Vec3(0, 0, 0)), kept(&car, Vec3(500, 0, 0));
  auto* wreck = new SensedObject(&car, Vec3(900, 0, 0));  // the level deletes it
  Place(arena, &removed, false);
  Place(arena, &kept, false);
  Place(arena, wreck, true);
  sensor->Register(&removed, true);
  scene->RemoveObjectFromLevel(&removed, arena, 0);
  arena->ProcessPendingObjects(scene.get());
  EXPECT_FALSE(Seen(Vec3(0, 0, 0)));
  EXPECT_TRUE(Seen(Vec3(500, 0, 0)));

  // Unloading the level lets go of the rest; the next level's first queries find none of them.
  for (CTemplateObject* object : {static_cast<CTemplateObject*>(&kept), static_cast<CTemplateObject*>(wreck)})
    sensor->Register(object, true);
  ASSERT_TRUE(scene->UnloadLevel("arena"));
  ASSERT_TRUE(scene->SwitchLevel("menu"));
  scene->Update(scene.get());
  EXPECT_FALSE(Seen(Vec3(500, 0, 0)));
  EXPECT_FALSE(Seen(Vec3(900, 0, 0)));
}

}  // namespace
