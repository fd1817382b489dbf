// Progressive level of detail: the level from the camera distance, the vertex budget, and the
// per-object index lists rebuilt from the collapse map.
#include <gtest/gtest.h>

#include <cmath>

#include "../core/SceneTestUtil.h"
#include "ModelFixture.h"
#include "core/CTemplateObject.h"

namespace {

using Entry = std::vector<uint16_t>;  // corners 2, 1, 0 and the position in the batch

// Each test gets a fresh template of three batches and one object drawn from it. The template
// holds the collapse map, while the object keeps the index lists, the last level and the
// countdown, so a test steers rebuilding through the object.
class ModelLod : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    // 40 vertices; 31 collapses onto 30 and 30 onto 2.
    PMModel model;
    model.positions.assign(40, Vec3());
    // The other 39 vertices stay at the origin, so the box runs from there to (6, 8, 0) and half
    // its diagonal is 5.
    model.positions[39] = Vec3(6, 8, 0);  // a radius of 5
    model.collapseMap.resize(40);
    for (uint16_t i = 0; i < 40; ++i) model.collapseMap[i] = i < kPMMinLodVertices ? i : i - 1;
    model.collapseMap[30] = 2;
    auto add = [&](uint16_t a, uint16_t b, uint16_t c, uint8_t material) {
      model.triangles.push_back(MakePMTriangle(a, b, c, material, PMMapping{}));
    };
    add(0, 1, 2, 0);
    add(1, 30, 31, 0);  // loses an edge at 31 vertices
    add(30, 3, 4, 0);   // moves to vertex 2 at 30
    // One triangle more than 16, so the list of this batch needs a second step of storage.
    for (int i = 0; i < 17; ++i) add(3, 4, 5, 1);
    add(1, 30, 31, 2);  // the whole batch collapses
    model.materials = {MakePMMaterial("a", false), MakePMMaterial("b", false), MakePMMaterial("c", false)};
    lod = LoadModel("models\\lod", model, scene.get(), true);
    ASSERT_EQ(lod->GetNumBatches(), 3u);
    object.SetTemplate(lod.get());
    ASSERT_TRUE(object.CreateDeviceObjects(nullptr, scene.get()));
    // A countdown above 0 leaves only a level jump or an empty list as a reason to rebuild.
    object.SetLodCountdown(3);
  }

  // The cursor stays at 0 when the list is kept. After a rebuild it has passed every triangle of
  // the batch, dropped ones included.
  std::vector<Entry> Build(uint32_t batch, float level, uint32_t budget) {
    uint32_t cursor = 0;
    lod->BuildLodIndices(level, &object, batch, budget, cursor);
    if (cursor != 0) {
      EXPECT_EQ(cursor, lod->GetBatches()[batch].triangles.size());
    }
    return List(batch);
  }
  // Only the first length entries count, since the storage may be larger.
  std::vector<Entry> List(uint32_t batch) {
    std::vector<Entry> entries;
    const CTemplateObject::LodList& list = object.GetLodLists()[batch];
    for (uint32_t i = 0; i < list.length; ++i) {
      const auto& e = list.storage[i];
      entries.push_back({e.corner[0], e.corner[1], e.corner[2], e.position});
    }
    return entries;
  }

  std::unique_ptr<CPMTemplate> lod;
  CTemplateObject object;
};

// The expected values fit five radii over the distance, times the factor: 25 / 50 = 0.5. At
// distance 1000 that would be 0.025, which is raised to the floor of 0.05, where a factor of NAN
// must end too.
TEST_F(ModelLod, LevelFromTheCameraDistance) {
  ASSERT_FLOAT_EQ(lod->GetRadius(), 5.0f);
  const struct {
    float distance, factor, level;
  } cases[] = {
      {0, 1, 1},       {0, 0.5f, 0.5f},   {-3, 1, 1},        {50, 1, 0.5f},   {50, 1.5f, 0.75f},
      {10, 1, 1},      {1000, 1, 0.05f},  {50, 0, 0.05f},    {50, NAN, 0.05f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " x " << c.factor);
    EXPECT_FLOAT_EQ(lod->LevelOfDetail(c.distance, c.factor), c.level);
  }
  EXPECT_EQ(lod->VertexBudget(1.0f), 40u);
  EXPECT_EQ(lod->VertexBudget(0.9f), 36u);
  EXPECT_EQ(lod->VertexBudget(0.05f), 30u);  // 2 vertices would be too few
}

// With 31 vertices, corner 31 moves to 30, and (1, 30, 31) loses its area. With 30, corner 30
// moves on to 2, so (30, 3, 4) becomes (2, 3, 4). Its position stays 2 because dropped triangles
// are counted.
TEST_F(ModelLod, CollapsedCornersDropOrMoveTriangles) {
  EXPECT_EQ(Build(0, 1, 40), (std::vector<Entry>{{2, 1, 0, 0}, {31, 30, 1, 1}, {4, 3, 30, 2}}));
  // A last level of -1 is 2 away from level 1, which forces the rebuild.
  object.SetLastLOD(-1);
  EXPECT_EQ(Build(0, 1, 31), (std::vector<Entry>{{2, 1, 0, 0}, {4, 3, 30, 2}}));
  object.SetLastLOD(-1);
  EXPECT_EQ(Build(0, 1, 30), (std::vector<Entry>{{2, 1, 0, 0}, {4, 3, 2, 2}}));
}

TEST_F(ModelLod, AFewVerticesAreAlwaysKept) {
  // A budget below 30 keeps 30: the entries below 30 are never followed.
  EXPECT_EQ(Build(0, 1, 3), Build(0, 1, 30));
}

TEST_F(ModelLod, ListsAreRebuiltOnALevelJumpOrWhenTheCountdownRunsOut) {
  object.SetLastLOD(0.5f);
  ASSERT_EQ(Build(0, 0.5f, 40).size(), 3u);  // empty lists are always built
  object.SetLastLOD(0.5f);
  // A rebuild with 30 vertices would give 2 entries, so 3 entries prove that the old list was
  // kept.
  EXPECT_EQ(Build(0, 0.6f, 30).size(), 3u) << "a drift below 0.3 keeps the list";
  EXPECT_EQ(Build(0, 0.75f, 30).size(), 3u) << "a jump of 0.25 still keeps it";
  object.SetLastLOD(0.44f);
  EXPECT_EQ(Build(0, 0.75f, 30).size(), 2u) << "a jump of 0.31 rebuilds";
  object.SetLastLOD(0.5f);
  EXPECT_EQ(Build(0, 0.81f, 40).size(), 3u) << "a jump of 0.3 or more rebuilds";
  object.SetLodCountdown(0);
  EXPECT_EQ(Build(0, 0.5f, 30).size(), 2u) << "the countdown at 0 rebuilds";
}

TEST_F(ModelLod, ABatchThatCollapsesWhollyIsRebuiltAtItsNextDraw) {
  // The last level equals the level asked for, so only the empty list can cause the second build.
  object.SetLastLOD(1.0f);
  EXPECT_TRUE(Build(2, 1, 30).empty());
  EXPECT_EQ(Build(2, 1, 40).size(), 1u);
}

TEST_F(ModelLod, ListsGrowInStepsOf16AndNeverShrink) {
  EXPECT_EQ(Build(1, 1, 40).size(), 17u);
  EXPECT_EQ(object.GetLodLists()[1].storage.size(), 32u);
  EXPECT_EQ(object.GetLodLists()[0].storage.size(), 0u);
  Build(0, 1, 40);
  EXPECT_EQ(object.GetLodLists()[0].storage.size(), 16u);
  // The level does not change here, so the countdown has to bring on the shorter list.
  object.SetLodCountdown(0);
  EXPECT_EQ(Build(0, 1, 30).size(), 2u);
  EXPECT_EQ(object.GetLodLists()[0].storage.size(), 16u);
}

}  // namespace
