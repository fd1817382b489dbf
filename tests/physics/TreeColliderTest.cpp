#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "../core/ConsoleTestUtil.h"
#include "PhysicsTestUtil.h"
#include "core/CConsole.h"
#include "core/SphereContact.h"
#include "physics/CTreeCollider.h"

namespace {

using BoxKey = std::tuple<float, float, float, float, float, float>;

BoxKey keyOf(const CBoundingBox& box) { return {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}; }

class TreeColliderTest : public PhysicsTest {
 protected:
  // A model object of the level standing where the matrix puts it.
  CTemplateObject* Place(CPMTemplate* model, const Matrix4& where) {
    auto* object = new CTemplateObject;
    object->SetTemplate(model);
    object->SetLocalMatrix(where);
    return Enter(object);
  }
  // As the script function makes it: its initial update builds the tree.
  CTreeCollider* Build() { return Enter(new CTreeCollider); }
  std::string LastLog() const { return logLines(*scene.GetConsole()).back(); }
};

TEST_F(TreeColliderTest, TheTreePairsNearestCentresWithLeavesFirst) {
  auto row = [](int n) {
    std::vector<ConvexPrimitive> primitives;
    for (int i = 0; i < n; ++i) primitives.push_back(contentgen::BoxPrimitive(Cube(10, Vec3(100.0f * i, 0, 0))));
    return primitives;
  };
  std::vector<ConvexPrimitive> none = row(0), one = row(1), three = row(3);
  EXPECT_EQ(CTreeCollider::BuildTree(none), nullptr);

  std::unique_ptr<ColliderNode> leaf = CTreeCollider::BuildTree(one);
  ASSERT_NE(leaf, nullptr);
  ASSERT_NE(leaf->primitive, nullptr);
  EXPECT_EQ(leaf->left, nullptr);

  // The first two pair; the third finds no open partner, all reopen, and it joins them last.
  std::unique_ptr<ColliderNode> root = CTreeCollider::BuildTree(three);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->primitive, nullptr);
  ASSERT_NE(root->left->left, nullptr);
  EXPECT_EQ(root->left->left->primitive->box.min.x, -10);
  EXPECT_EQ(root->left->right->primitive->box.min.x, 90);
  EXPECT_EQ(root->right->primitive->box.min.x, 190);
  EXPECT_EQ(root->box.min, Vec3(-10, -10, -10));
  EXPECT_EQ(root->box.max, Vec3(210, 10, 10));
}

TEST_F(TreeColliderTest, QueriesFindWhatASearchOfEveryPrimitiveFinds) {
  // Rubble: 150 boxes of a model, placed twice in the level, one turned.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> spread(-1000, 1000), size(5, 60);
  std::vector<ConvexPrimitive> rubble;
  for (int i = 0; i < 150; ++i) rubble.push_back(contentgen::BoxPrimitive(Cube(size(random), Vec3(spread(random), spread(random) * 0.2f, spread(random)))));
  WriteCollisionFile("rubble.col", rubble);
  std::unique_ptr<CPMTemplate> model = BoxModel("rubble", Cube(1000));
  Matrix4 turned;
  turned.RotationY(0.5f);
  turned = turned * At(1500, 0, 300);
  const Matrix4 placements[] = {At(0, 0, 0), turned};
  std::vector<ConvexPrimitive> every;
  for (const Matrix4& where : placements) {
    Place(model.get(), where);
    CTreeCollider::LoadPrimitives("rubble.col", every, where);
  }
  CTreeCollider* tree = Build();
  EXPECT_EQ(LastLog(), "CTreeCollider: 300 convex primitives");

  struct Query {
    Vec3 centre;
    float radius;
  };
  std::vector<Query> queries = {
      {Vec3(0, 0, 0), 0},          {Vec3(0, 0, 0), 200},         {Vec3(1500, 0, 300), 400},
      {Vec3(5000, 0, 0), 100},     {Vec3(700, 50, -300), 1000},  {Vec3(0, 0, 0), 5000},
  };
  // A point on a primitive's corner touches it.
  const CBoundingBox& first = every.front().box;
  queries.push_back({first.max, 0});
  for (int i = 0; i < 40; ++i) queries.push_back({Vec3(spread(random) * 1.5f, spread(random) * 0.3f, spread(random)), size(random) * 5});

  for (const Query& q : queries) {
    CBoundingBox reach;
    reach.Set(q.centre - Vec3(q.radius, q.radius, q.radius), q.centre + Vec3(q.radius, q.radius, q.radius));
    std::vector<BoxKey> expected, found;
    for (const ConvexPrimitive& primitive : every)
      if (primitive.box.Overlaps(reach.min, reach.max)) expected.push_back(keyOf(primitive.box));
    std::vector<const ConvexPrimitive*> collected;
    tree->Collect(q.centre, q.radius, collected);
    for (const ConvexPrimitive* primitive : collected) found.push_back(keyOf(primitive->box));
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << q.centre.x << "," << q.centre.y << "," << q.centre.z << " r " << q.radius;
  }
  std::vector<const ConvexPrimitive*> touching;
  tree->Collect(first.max, 0, touching);
  EXPECT_EQ(touching.size(), 1u);
  EXPECT_FALSE(tree->GetRoot()->primitive);

  // The level's sphere query passes the tree by: it reports no contact.
  std::vector<SphereContact> contacts;
  level->AddStaticObject(tree);
  level->QueryStaticObjects(Vec3(0, 0, 0), Vec3(0, 0, 0), 5000, contacts);
  EXPECT_TRUE(contacts.empty());
}

TEST_F(TreeColliderTest, ALevelWithoutCollisionFilesHasNoTreeAndTakesNoWords) {
  std::unique_ptr<CPMTemplate> model = BoxModel("plain", Cube(10));
  Place(model.get(), At(0, 0, 0));
  CTreeCollider* tree = Build();
  EXPECT_EQ(LastLog(), "CTreeCollider: 0 convex primitives");
  EXPECT_EQ(tree->GetRoot(), nullptr);
  char create[] = "Create";
  tree->OnCommand(&scene, kCommandText, create);
  EXPECT_EQ(tree->GetRoot(), nullptr);
  std::vector<const ConvexPrimitive*> found;
  tree->Collect(Vec3(), 1e6f, found);
  EXPECT_TRUE(found.empty());
}

}  // namespace
