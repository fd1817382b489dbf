/*
 * Exercises a level through a real scene: its water and weather, object lifetimes, updates, name
 * lookup, body pairs, segment tests, load states and the error log. Adding or removing an object
 * only queues the change, which takes effect in ProcessPendingObjects or at the next scene update.
 * Many tests therefore make a request, process the lists and then read counters. Those counters
 * live outside the objects, because an owned object is deleted by the level and can't be asked
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/HitInfo.h"
#include "SceneObjectTestUtil.h"
#include "TempDirectory.h"
#include "effects/CWeather.h"
#include "effects/CWind.h"
#include "effects/qorWater.h"
#include "core/qorScene.h"

namespace {

// Each test has its own working directory: levels write "stderr.txt" there, and tests run in parallel.
class LevelTest : public InTempDirectory {
 protected:
  void SetUp() override {
    // Must come first: loading a level writes "stderr.txt" into the working directory, which the
    // base class has just set up.
    InTempDirectory::SetUp();
    ASSERT_TRUE(scene.LoadEmptyLevel("arena"));
    ASSERT_TRUE(scene.SwitchLevel("arena"));
    level = scene.GetLevel();
    ownObjects = level->GetObjectCount();
  }

  // Owned objects are deleted by the level: the test keeps only their counters.
  RecordingObject* AddOwned(int* destroyed) {
    // The returned pointer is valid until the level deletes the object. Until the pending lists
    // are processed, the object is not yet counted in the level.
    auto* object = new RecordingObject;
    object->destroyed = destroyed;
    scene.AddObjectToLevel(object, level, true);
    return object;
  }

  // Counters of deleted objects; they outlive the scene, which deletes the owned objects.
  int destroyed = 0, keptDestroyed = 0, pendingDestroyed = 0;
  qorScene scene;
  CLevel* level = nullptr;
  // What every level holds from its loading on: its wind.
  size_t ownObjects = 0;
};

TEST_F(LevelTest, ALoadedLevelHasItsOwnWindAndAHiddenWater) {
  ASSERT_EQ(level->GetObjectCount(), 1u);
  EXPECT_NE(dynamic_cast<CWind*>(level->GetObjectAt(0)), nullptr);
  EXPECT_TRUE(level->GetObjects()[0].owned);
  ASSERT_NE(level->GetWater(), nullptr);
  EXPECT_FALSE(level->GetWater()->IsRenderable());
  // The water is not among the level's counted objects, yet the scene finds it by this name.
  EXPECT_EQ(scene.FindObject("Water"), static_cast<CSceneObject*>(level->GetWater()));
  // Each level has its own.
  ASSERT_TRUE(scene.LoadEmptyLevel("other"));
  CLevel* other = scene.FindLevel("other");
  ASSERT_EQ(other->GetObjectCount(), 1u);
  EXPECT_NE(other->GetObjectAt(0), level->GetObjectAt(0));
  EXPECT_NE(other->GetWater(), level->GetWater());
}

// Kept apart from the water so that the counts can still be read after the level has deleted it.
struct WaterCounts {
  int released = 0;
  int destroyed = 0;
};

class CountedWater : public qorWater {
 public:
  explicit CountedWater(WaterCounts* counts) : qorWater(0, 1), m_counts(counts) {}
  ~CountedWater() override { ++m_counts->destroyed; }
  bool ReleaseDeviceObjects() override {
    ++m_counts->released;
    return true;
  }

 private:
  WaterCounts* m_counts;
};

TEST_F(LevelTest, AReplacedWaterIsReleasedAndDeletedOnce) {
  WaterCounts counts;
  auto owned = std::make_unique<CountedWater>(&counts);
  CountedWater* first = owned.get();
  // Replaces the water that came with the level, which has no counters, so both counts are still
  // zero after this call.
  level->SetWater(std::move(owned));
  EXPECT_EQ(scene.FindObject("Water"), first);
  level->SetWater(std::make_unique<CountedWater>(&counts));
  // The second SetWater released and deleted the first water; the new one is untouched until the
  // level is unloaded, which brings the deletions to two.
  EXPECT_EQ(counts.released, 1);
  EXPECT_EQ(counts.destroyed, 1);
  ASSERT_TRUE(scene.UnloadLevel("arena"));
  EXPECT_EQ(counts.destroyed, 2);
}

struct WeatherCounts {
  int initialUpdates = 0;
  int destroyed = 0;
};

class CountedWeather : public CWeather {
 public:
  explicit CountedWeather(WeatherCounts* counts) : m_counts(counts) {}
  ~CountedWeather() override { ++m_counts->destroyed; }
  // Counts the call without running the base class's own update.
  bool InitialUpdate(qorScene*, CLevel*) override {
    ++m_counts->initialUpdates;
    return true;
  }

 private:
  WeatherCounts* m_counts;
};

TEST_F(LevelTest, EachLevelLoadReplacesTheWeather) {
  CWeather* first = scene.GetWeather();
  ASSERT_NE(first, nullptr);
  // The old weather hears of the new level only while weather is enabled, and goes either way.
  for (bool enabled : {false, true}) {
    // Declared inside the loop, which works because the load below deletes the weather while the
    // counts still exist.
    WeatherCounts counts;
    scene.EnableWeather(enabled);
    scene.SetWeather(std::make_unique<CountedWeather>(&counts));
    ASSERT_TRUE(scene.LoadEmptyLevel(enabled ? "enabled" : "disabled"));
    EXPECT_EQ(counts.initialUpdates, enabled ? 1 : 0);
    EXPECT_EQ(counts.destroyed, 1);
    // The load deleted the counted weather and put another in its place, even with weather
    // disabled.
    EXPECT_NE(scene.GetWeather(), nullptr);
  }
}

TEST_F(LevelTest, ObjectsAddedDuringAnUpdateAreUpdatedFromTheNextFrame) {
  RecordingObject* spawned = nullptr;
  RecordingObject* spawner = AddOwned(&destroyed);
  spawner->onUpdate = [&](qorScene* s) {
    // Spawns once only; without the check the second update would queue another object.
    if (!spawned) spawned = AddOwned(&destroyed);
    (void)s;
  };
  scene.Update(&scene);
  ASSERT_NE(spawned, nullptr);
  // The first update took in the spawner, which then queued its child. The child is not counted
  // and has no owner level until the second update, so it ends with one update against the
  // spawner's two.
  EXPECT_EQ(level->GetObjectCount(), ownObjects + 1);
  EXPECT_EQ(spawned->GetOwnerLevel(), nullptr);
  scene.Update(&scene);
  EXPECT_EQ(level->GetObjectCount(), ownObjects + 2);
  EXPECT_EQ(spawned->GetOwnerLevel(), level);
  EXPECT_EQ(spawned->updates, 1);
  EXPECT_EQ(spawner->updates, 2);
}

TEST_F(LevelTest, ARemovedObjectIsReleasedOnceAndDeletedOnlyWhenOwned) {
  RecordingObject* owned = AddOwned(&destroyed);
  RecordingObject kept;
  kept.destroyed = &keptDestroyed;
  kept.SetName("kept");
  scene.AddObjectToLevel(&kept, level, false);
  level->ProcessPendingObjects(&scene);
  // Makes the object known to the level in a second way, so the test can show that removal clears
  // the static list too.
  level->AddStaticObject(&kept);

  // Asked twice in one frame, as a script may: the second request finds the object gone.
  EXPECT_TRUE(scene.RemoveObjectFromLevel(owned, level, 0));
  // The object stays in the level until the lists are processed, so the repeated request is still
  // accepted.
  EXPECT_TRUE(scene.RemoveObjectFromLevel(owned, level, 0));
  EXPECT_TRUE(scene.RemoveObjectFromLevel(&kept, level, 0));
  level->ProcessPendingObjects(&scene);

  // Two requests led to a single deletion. For the object that is not owned, removal and release
  // each happen once and it stays alive.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(kept.removals, 1);
  EXPECT_EQ(kept.releases, 1);
  EXPECT_EQ(keptDestroyed, 0);
  EXPECT_EQ(kept.GetOwnerLevel(), nullptr);
  EXPECT_EQ(level->GetObjectCount(), ownObjects);
  EXPECT_EQ(level->FindNamedObject("kept"), nullptr);
  EXPECT_FALSE(level->IsStaticObject(&kept));
  // After processing, the object is no longer in the level, and a request to remove it is refused.
  EXPECT_FALSE(scene.RemoveObjectFromLevel(&kept, level, 0));
}

TEST_F(LevelTest, OwnedObjectsDieWithTheLevelAndTheOthersOutliveIt) {
  RecordingObject kept;
  kept.destroyed = &keptDestroyed;
  AddOwned(&destroyed);
  scene.AddObjectToLevel(&kept, level, false);
  level->ProcessPendingObjects(&scene);
  // Still queued when the level is unloaded. As the level was given ownership, it has to delete
  // this object as well.
  AddOwned(&pendingDestroyed);  // never taken in

  ASSERT_TRUE(scene.UnloadLevel("arena"));
  EXPECT_EQ(scene.GetLevel(), nullptr);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(pendingDestroyed, 1);
  EXPECT_EQ(keptDestroyed, 0);
  EXPECT_EQ(kept.removals, 1);
  // It must not point at the deleted level: a later flag change would write into it.
  EXPECT_EQ(kept.GetOwnerLevel(), nullptr);
  kept.SetUpdatable(false);
}

TEST_F(LevelTest, AnObjectRemovedByAnotherObjectsUpdateIsNotUpdatedAfterwards) {
  RecordingObject* remover = AddOwned(&destroyed);
  RecordingObject* victim = AddOwned(&destroyed);
  // Takes both objects in before the callback is set, so the victim is a full member of the level
  // when it is removed.
  scene.Update(&scene);
  remover->onUpdate = [&](qorScene* s) {
    // What a script inserting or removing objects does: the pending lists apply at once.
    s->RemoveObjectFromLevel(victim, level, 0);
    // Deletes the victim while the level is still going through its objects. The loop has to cope
    // with an entry vanishing ahead of it, or it would update a deleted object.
    level->ProcessPendingObjects(s);
  };
  scene.Update(&scene);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(level->GetObjectCount(), ownObjects + 1);
}

TEST_F(LevelTest, EmptyNamesNeverEnterTheNameMap) {
  RecordingObject unnamed;
  scene.AddObjectToLevel(&unnamed, level, false);
  level->ProcessPendingObjects(&scene);
  EXPECT_EQ(level->FindNamedObject(""), nullptr);
  unnamed.SetName("");
  EXPECT_EQ(level->FindNamedObject(""), nullptr);
  // The object is a local and dies before the fixture's scene, so it has to leave the level before
  // the test ends.
  scene.RemoveObjectFromLevel(&unnamed, level, 0);
  level->ProcessPendingObjects(&scene);
}

TEST_F(LevelTest, PausedScenesUpdateOnlyPausableObjects) {
  RecordingObject* plain = AddOwned(&destroyed);
  RecordingObject* pausable = AddOwned(&destroyed);
  pausable->SetSupportPauseMode(true);
  scene.Pause();
  // The paused update skips the plain object and still runs the pausable one; after Resume both
  // are updated, giving counts of 1 and 2.
  scene.Update(&scene);
  EXPECT_EQ(plain->updates, 0);
  EXPECT_EQ(pausable->updates, 1);
  scene.Resume();
  scene.Update(&scene);
  EXPECT_EQ(plain->updates, 1);
  EXPECT_EQ(pausable->updates, 2);
}

TEST_F(LevelTest, BodyPairsAreUnorderedAndUnique) {
  // These serve only as two distinct addresses; no rigid body exists behind them, so the calls
  // used here must not look inside one.
  int x, y;
  auto* a = reinterpret_cast<CRigidBody*>(&x);
  auto* b = reinterpret_cast<CRigidBody*>(&y);
  EXPECT_TRUE(level->AddBodyPair({a, b}));
  EXPECT_FALSE(level->AddBodyPair({b, a}));
  EXPECT_FALSE(level->AddBodyPair({a, b}));
  EXPECT_TRUE(level->AddBodyPair({a, nullptr}));
  EXPECT_EQ(level->GetBodyPairs().size(), 2u);
  level->AddBody(a);
  level->AddBody(b);
  // Removing a drops both pairs it belongs to, the one with b and the one with no partner, but
  // leaves b in the list of bodies.
  level->RemoveBodiesOf(&scene, {a});
  EXPECT_EQ(level->GetBodies(), std::vector<CRigidBody*>{b});
  EXPECT_TRUE(level->GetBodyPairs().empty());
}

// A wall across the z axis: a segment crossing it hits at its z.
class Wall : public RecordingObject {
 public:
  explicit Wall(float z) : m_z(z) {}
  bool IntersectLine(HitInfo& hit, const Vec3& from, const Vec3& to) override {
    // The start must lie strictly before the wall while the end may lie on it: a segment from 0 to
    // 10 hits a wall at 10 but not one at 0.
    if (!(from.z < m_z && to.z >= m_z)) return false;
    hit.point = Vec3(from.x, from.y, m_z);
    return true;
  }

 private:
  float m_z;
};

TEST_F(LevelTest, SegmentTestsKeepTheNearestHitOfTheStaticObjects) {
  struct Case {
    float first, second, hitZ;
    bool hit;
  };
  // The nearer wall comes first in one case and second in another, so neither the first nor the
  // last hit found can pass for the nearest. The last case has both walls beyond the segment's end
  // at 10.
  const Case cases[] = {{5, 50, 5, true}, {5, 3, 3, true}, {3, 5, 3, true}, {50, 60, 0, false}};
  for (const Case& c : cases) {
    Wall first(c.first), second(c.second);
    level->AddStaticObject(&first);
    level->AddStaticObject(&second);
    HitInfo hit;
    EXPECT_EQ(level->IntersectLine(hit, Vec3(0, 0, 0), Vec3(0, 0, 10)), c.hit) << c.first << " " << c.second;
    if (c.hit) {
      EXPECT_FLOAT_EQ(hit.point.z, c.hitZ) << c.first << " " << c.second;
    }
    // The walls die at the end of this pass, so the level has to forget its pointers to them
    // before the next case.
    level->Clear();
  }
}

TEST_F(LevelTest, LoadStatesFollowLoadingAndClearing) {
  EXPECT_EQ(scene.GetLevelState("arena"), CLevel::kLoaded);
  EXPECT_EQ(scene.GetLevelState("nowhere"), CLevel::kNotLoaded);
  // Loading a name that is already loaded succeeds and keeps the existing level object, as the
  // next check shows.
  EXPECT_TRUE(scene.LoadEmptyLevel("arena"));
  EXPECT_EQ(scene.FindLevel("arena"), level);

  ASSERT_TRUE(scene.LoadEmptyLevel("other"));
  scene.FindLevel("other")->Clear();
  EXPECT_EQ(scene.GetLevelState("other"), CLevel::kNotLoaded);
  // A cleared level is still known by name but not loaded. Unlike a switch to an unknown name,
  // this one fails and leaves the current level in place.
  EXPECT_FALSE(scene.SwitchLevel("other"));
  EXPECT_EQ(scene.GetLevel(), level);
  EXPECT_EQ(scene.GetConsole()->GetLines()[1], "Level [other] not loaded");
}

TEST_F(LevelTest, EachNewLevelStartsTheErrorLogAfresh) {
  // Written before the new level is loaded, so it must be missing from the file afterwards.
  std::fputs("before\n", stderr);
  ASSERT_TRUE(scene.LoadEmptyLevel("fresh"));
  std::fputs("logged\n", stderr);
  std::fflush(stderr);
  std::ifstream file("stderr.txt");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "logged\n");
}

TEST_F(LevelTest, TheErrorLogHoldsEachLineAsSoonAsItIsWritten) {
  ASSERT_TRUE(scene.LoadEmptyLevel("fresh"));
  std::fputs("the last line before a crash\n", stderr);
  // There is no flush before this read, unlike in the test above: the line must reach the file by
  // the write alone, or a crash would lose it.
  std::ifstream file("stderr.txt");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "the last line before a crash\n");
}

}  // namespace
