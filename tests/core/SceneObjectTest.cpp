/*
 * Checks the state a scene object keeps for itself and what it passes on to the level that owns
 * it. The fixture puts an object into an empty level and runs one update, so a test starts from a
 * clean update list. Adding and removing are requests that the level carries out in
 * ProcessPendingObjects, so each is followed by that call. The tests without the fixture use loose
 * objects and cover flags, type queries and properties.
 */
#include <gtest/gtest.h>

#include "core/CLevel.h"
#include "SceneObjectTestUtil.h"
#include "core/qorScene.h"

namespace {

class SceneObjectInLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.LoadEmptyLevel("arena");
    level = scene.FindLevel("arena");
    scene.AddObjectToLevel(&object, level, false);
    level->ProcessPendingObjects(&scene);
    level->UpdateObjects(&scene);  // leaves the update list clean
  }

  RecordingObject object;  // outlives the level, which does not own it
  qorScene scene;
  CLevel* level = nullptr;
};

TEST_F(SceneObjectInLevel, OnlyAChangeOfUpdatingFlagsDirtiesTheUpdateList) {
  struct Case {
    const char* what;
    // A plain function pointer, which works because none of the lambdas captures anything.
    void (*change)(CSceneObject&);
    bool dirty;
  };
  const Case cases[] = {
      {"updatable to its value", [](CSceneObject& o) { o.SetUpdatable(true); }, false},
      {"updatable changed", [](CSceneObject& o) { o.SetUpdatable(false); }, true},
      {"pause mode to its value", [](CSceneObject& o) { o.SetSupportPauseMode(false); }, false},
      {"pause mode changed", [](CSceneObject& o) { o.SetSupportPauseMode(true); }, true},
      {"renderable changed", [](CSceneObject& o) { o.SetRenderable(false); }, false},
  };
  for (const Case& c : cases) {
    // Each case needs an untouched object, since "to its value" relies on the defaults: updatable
    // on, pause mode off.
    RecordingObject fresh;
    scene.AddObjectToLevel(&fresh, level, false);
    level->ProcessPendingObjects(&scene);
    // Adding the object may itself flag the list, so it is cleaned before the change under test.
    level->UpdateObjects(&scene);
    c.change(fresh);
    EXPECT_EQ(level->IsUpdateListFlagged(), c.dirty) << c.what;
    // The object is local to the loop body, so the level has to let go of it before the body ends.
    scene.RemoveObjectFromLevel(&fresh, level, 0);
    level->ProcessPendingObjects(&scene);
  }
}

TEST(SceneObject, FlagsWithoutALevelTouchNoLevel) {
  RecordingObject loose;
  // With no owner level there is no list to flag, yet the pause mode set next is still stored.
  EXPECT_FALSE(loose.SetUpdatable(false));
  loose.SetSupportPauseMode(true);
  EXPECT_TRUE(loose.SupportsPauseMode());
  EXPECT_EQ(loose.GetOwnerLevel(), nullptr);
}

TEST(SceneObject, VisibleMeansRenderableAndDrawn) {
  RecordingObject o;
  EXPECT_TRUE(o.GetVisible());
  o.SetVisible(false);  // culled in the last render
  EXPECT_TRUE(o.IsRenderable());
  // Visibility needs both flags. Here the object is renderable but was not drawn; further down it
  // counts as drawn but is not renderable.
  EXPECT_FALSE(o.GetVisible());
  o.SetVisible(true);
  o.SetRenderable(false);
  EXPECT_FALSE(o.GetVisible());
}

class PlayerObject : public RecordingObject {
 public:
  CSceneObject* AsPlayer() override { return this; }
};

TEST(SceneObject, TypeQueriesAnswerOnlyForTheirClass) {
  RecordingObject plain;
  PlayerObject player;
  // Both objects are asked through base pointers, so the answers come from virtual dispatch.
  for (CSceneObject* o : {static_cast<CSceneObject*>(&plain), static_cast<CSceneObject*>(&player)}) {
    EXPECT_EQ(o->AsRoadNetwork(), nullptr);
    EXPECT_EQ(o->AsReservedA(), nullptr);
    EXPECT_EQ(o->AsModelObject(), nullptr);
    EXPECT_EQ(o->AsParticleSource(), nullptr);
    EXPECT_EQ(o->AsTemplateObject(), nullptr);
    EXPECT_EQ(o->AsFloorGrid(), nullptr);
    EXPECT_EQ(o->AsTextureProjector(), nullptr);
    EXPECT_EQ(o->AsReservedB(), nullptr);
    EXPECT_EQ(o->AsCar(), nullptr);
    EXPECT_EQ(o->AsCharacter(), nullptr);
    EXPECT_EQ(o->AsReservedC(), nullptr);
    EXPECT_EQ(o->AsReservedD(), nullptr);
    EXPECT_EQ(o->AsPhysicsObject(), nullptr);
    EXPECT_EQ(o->AsSceneObject(), o);
  }
  EXPECT_EQ(plain.AsPlayer(), nullptr);
  EXPECT_EQ(player.AsPlayer(), &player);
}

TEST(SceneObject, PropertiesReadDefaultsAndKeepTheBuiltInKeys) {
  RecordingObject o;
  // Health is a built-in key with a default of 100, while other unset numbers read as 0.
  EXPECT_FLOAT_EQ(o.GetNumber("health"), 100.0f);
  EXPECT_FLOAT_EQ(o.GetNumber("speed"), 0.0f);
  EXPECT_EQ(o.GetNumberProperties().count("speed"), 1u);  // reading creates the entry
  EXPECT_EQ(o.GetString("mood"), "");

  o.SetNumber("health", 5.0f);
  EXPECT_FLOAT_EQ(o.GetHealth(), 5.0f);
  // The value went to the health member, so the property map gets no entry for it.
  EXPECT_EQ(o.GetNumberProperties().count("health"), 0u);

  o.SetString("NAME", "x");  // any spelling of "name" renames
  EXPECT_EQ(o.GetName(), "x");
  EXPECT_EQ(o.GetString("NAME"), "");  // reading is exact: a property called NAME
  EXPECT_EQ(o.GetString("name"), "x");
}

TEST(SceneObject, VectorsRoundTripThroughText) {
  RecordingObject o;
  // These values are exact in binary and need at most three decimals, so the six written to the
  // text lose nothing.
  o.SetVector("aim", 1.5f, -2.25f, 1234.125f);
  float x, y, z;
  o.GetVector("aim", x, y, z);
  EXPECT_FLOAT_EQ(x, 1.5f);
  EXPECT_FLOAT_EQ(y, -2.25f);
  EXPECT_FLOAT_EQ(z, 1234.125f);
  EXPECT_EQ(o.GetString("aim"), "1.500000 -2.250000 1234.125000");
  // The variables still hold the earlier vector, whose sum is not 0, so this shows that an unset
  // property overwrites them with zeros.
  o.GetVector("unset", x, y, z);
  EXPECT_EQ(x + y + z, 0.0f);
}

TEST_F(SceneObjectInLevel, RenamingKeepsTheLevelNameMapInStep) {
  object.SetName("first");
  EXPECT_EQ(level->FindNamedObject("first"), &object);
  object.SetName("second");
  // Renaming must drop the old key as well as add the new one, or the level would still find the
  // object under its former name.
  EXPECT_EQ(level->FindNamedObject("first"), nullptr);
  EXPECT_EQ(level->FindNamedObject("second"), &object);
}

}  // namespace
