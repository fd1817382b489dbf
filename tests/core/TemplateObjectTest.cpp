// The template object on the processor side: script events, the matrix hierarchy, hidden
// triangles, fades, device data that follow the template, and the segment and triangle queries.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <memory>

#include "../render/ModelFixture.h"
#include "SceneTestUtil.h"
#include "core/CFrustum.h"
#include "core/CTemplateObject.h"
#include "core/CollectedTriangle.h"
#include "core/HitInfo.h"
#include "core/ObjectHandle.h"
#include "core/Quaternion.h"
#include "core/TransparentQueue.h"
#include "render/AlfWriter.h"
#include "script/CScriptSystem.h"

namespace {

Matrix4 At(float x, float y, float z) { return Matrix4().Translation(x, y, z); }

class TemplateObject : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    // Two squares of side 2 around the z axis, at z = 0 (triangles 0, 1) and z = 10 (2, 3).
    PMModel model;
    model.fixedMesh = true;
    AddSquare(model, -1, -1, 1, 1, 0);
    AddSquare(model, -1, -1, 1, 1, 10);
    model.helpers.push_back(MakePMHelper("Tip", Vec3(0, 0, 10)));
    model.materials.push_back(MakePMMaterial("armour", false));
    knight = LoadModel("models\\knight", model, scene.get());
    PMModel small;
    AddSquare(small, 0, 0, 1, 1, 0);
    small.materials.push_back(MakePMMaterial("wood", false));
    pawn = LoadModel("models\\pawn", small, scene.get());
  }

  void Run(const std::string& lua) {
    CScriptSystem* host = scene->GetScriptSystem();
    ASSERT_EQ(host->RunBuffer(scene.get(), lua.data(), lua.size(), "test"), kScriptOk);
  }
  float Global(const char* name) { return scene->GetScriptSystem()->GetGlobalNumber(name); }
  void SetHandleGlobal(const char* name, CSceneObject* object) {
    lua_State* state = scene->GetScriptSystem()->GetState();
    lua_pushnumber(state, ObjectToHandle(object));
    lua_setglobal(state, name);
  }

  std::unique_ptr<CPMTemplate> knight, pawn;
};

TEST_F(TemplateObject, EventsAreNamedByTheTemplatesTitle) {
  CTemplateObject object;
  object.SetTemplate(knight.get());
  EXPECT_EQ(object.GetEventPrefix(), "knight");
  SetHandleGlobal("me", &object);
  Run(R"(
    function knight_InitialUpdate(o, n) initial = (initial or 0) + 1; same = (o == me) and 1 or 0; got = n end
    function knight_Update(o, n) updates = (updates or 0) + 1 + n end
    function knight_SwitchLevel(o, n) switched = (switched or 0) * 10 + n + 1 end
  )");
  EXPECT_TRUE(object.InitialUpdate(scene.get(), nullptr));
  EXPECT_EQ(Global("initial"), 1);
  EXPECT_EQ(Global("same"), 1);
  EXPECT_EQ(Global("got"), 0);
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_TRUE(object.Update(scene.get()));
    EXPECT_EQ(object.Render(nullptr, scene.get()), 0);
  }
  EXPECT_EQ(Global("updates"), 3);
  object.OnSwitchLevel(scene.get(), true);
  object.OnSwitchLevel(scene.get(), false);
  EXPECT_EQ(Global("switched"), 21);
  // The first Render event failed (no such function): it is never raised again.
  Run("function knight_Render(o, n) renders = (renders or 0) + 1 end");
  object.Render(nullptr, scene.get());
  EXPECT_EQ(Global("renders"), 0);
  EXPECT_TRUE(object.CallEvent(scene.get(), "Render", 0));
  EXPECT_FALSE(object.CallEvent(scene.get(), "Missing", 0));
}

TEST_F(TemplateObject, AnObjectWithoutPrefixRaisesNothing) {
  Run("function _Update(o, n) updates = (updates or 0) + 1 end");
  CTemplateObject bare;
  EXPECT_FALSE(bare.CallEvent(scene.get(), "Update", 0));
  bare.SetTemplate(knight.get());
  bare.SetEventPrefix(nullptr);
  bare.Update(scene.get());
  EXPECT_EQ(Global("updates"), 0);
  EXPECT_FALSE(bare.CallEvent(nullptr, "Update", 0));
}

TEST_F(TemplateObject, AChildWaitsForItsParent) {
  Run(R"(
    function knight_Update(o, n) updates = (updates or 0) + 1 end
    function knight_Render(o, n) renders = (renders or 0) + 1 end
  )");
  CTemplateObject parent, child;
  parent.SetTemplate(knight.get());
  child.SetTemplate(knight.get());
  ASSERT_TRUE(child.SetParent(&parent));
  parent.SetUpdatable(false);
  EXPECT_FALSE(child.Update(scene.get()));
  parent.SetRenderable(false);
  EXPECT_EQ(child.Render(nullptr, scene.get()), 0);
  EXPECT_EQ(Global("updates"), 0);
  EXPECT_EQ(Global("renders"), 0);
  parent.SetUpdatable(true);
  parent.SetRenderable(true);
  EXPECT_TRUE(child.Update(scene.get()));
  child.Render(nullptr, scene.get());
  EXPECT_EQ(Global("updates"), 1);
  EXPECT_EQ(Global("renders"), 1);
}

TEST_F(TemplateObject, AFadeOutTakesOneSecondOfFrameTime) {
  Run("function knight_Render(o, n) renders = (renders or 0) + 1 end");
  CTemplateObject object;
  object.SetTemplate(knight.get());
  object.SetFadeDirection(-1);
  float dt = scene->GetDT();
  int frames = static_cast<int>(std::lround(1.0f / dt));
  for (int i = 0; i < frames / 2; ++i) object.Render(nullptr, scene.get());
  EXPECT_NEAR(object.GetFade(), 0.5f, 1e-4f);
  for (int i = 0; i <= frames / 2; ++i) object.Render(nullptr, scene.get());
  EXPECT_EQ(object.GetFade(), 0.0f);
  float raised = Global("renders");
  EXPECT_EQ(object.Render(nullptr, scene.get()), 0);
  EXPECT_EQ(Global("renders"), raised) << "a faded-out object is not drawn at all";
  object.SetFadeDirection(1);
  for (int i = 0; i < frames * 2; ++i) object.Render(nullptr, scene.get());
  EXPECT_EQ(object.GetFade(), 1.0f);
}

TEST_F(TemplateObject, ChildrenFollowTheirParentsDepthFirst) {
  CTemplateObject root, child, grandchild;
  root.SetLocalMatrix(At(100, 0, 0));
  ASSERT_TRUE(child.SetParent(&root));
  child.SetLocalMatrix(At(0, 10, 0));
  ASSERT_TRUE(grandchild.SetParent(&child));
  grandchild.SetTransform(Vec3(0, 0, 1), Vec3(2, 2, 2), Quaternion());
  EXPECT_EQ(grandchild.GetWorldMatrix().GetTranslation(), Vec3(100, 10, 1));
  EXPECT_EQ(grandchild.GetWorldMatrix().GetScale(), Vec3(2, 2, 2));

  root.SetLocalMatrix(At(-5, 0, 0));
  EXPECT_EQ(child.GetWorldMatrix().GetTranslation(), Vec3(-5, 10, 0));
  EXPECT_EQ(grandchild.GetWorldMatrix().GetTranslation(), Vec3(-5, 10, 1));
  EXPECT_EQ(root.GetChildren(), (std::vector<CTemplateObject*>{&child}));

  // Unlinked, the grandchild stays where it was and no longer follows.
  grandchild.Unlink();
  EXPECT_EQ(grandchild.GetParent(), nullptr);
  EXPECT_TRUE(child.GetChildren().empty());
  EXPECT_EQ(grandchild.GetWorldMatrix().GetTranslation(), Vec3(-5, 10, 1));
  root.SetLocalMatrix(At(0, 0, 0));
  EXPECT_EQ(grandchild.GetWorldMatrix().GetTranslation(), Vec3(-5, 10, 1));
}

TEST_F(TemplateObject, ParentsThatWouldMakeACycleAreRefused) {
  CTemplateObject a, b, c;
  ASSERT_TRUE(b.SetParent(&a));
  ASSERT_TRUE(c.SetParent(&b));
  EXPECT_FALSE(a.SetParent(&a));
  EXPECT_FALSE(a.SetParent(&c));
  EXPECT_FALSE(b.SetParent(&c));
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(b.GetParent(), &a);
  // Moving within the tree is fine: c becomes a's direct child.
  EXPECT_TRUE(c.SetParent(&a));
  EXPECT_EQ(a.GetChildren(), (std::vector<CTemplateObject*>{&b, &c}));
  EXPECT_TRUE(b.GetChildren().empty());
  a.SetLocalMatrix(At(1, 2, 3));  // ends: no cycle to run round
  EXPECT_EQ(c.GetWorldMatrix().GetTranslation(), Vec3(1, 2, 3));
}

TEST_F(TemplateObject, ADeletedObjectLetsGoOfItsParentAndChildren) {
  CTemplateObject root, kept;
  auto middle = std::make_unique<CTemplateObject>();
  root.SetLocalMatrix(At(10, 0, 0));
  ASSERT_TRUE(middle->SetParent(&root));
  middle->SetLocalMatrix(At(0, 20, 0));
  ASSERT_TRUE(kept.SetParent(middle.get()));
  kept.SetLocalMatrix(At(0, 0, 30));
  middle.reset();
  EXPECT_TRUE(root.GetChildren().empty());
  EXPECT_EQ(kept.GetParent(), nullptr);
  EXPECT_EQ(kept.GetWorldMatrix().GetTranslation(), Vec3(10, 20, 30));
  root.SetLocalMatrix(At(0, 0, 0));  // must not reach the deleted object
  EXPECT_EQ(kept.GetWorldMatrix().GetTranslation(), Vec3(10, 20, 30));
}

TEST_F(TemplateObject, ABoneTheParentLacksIsForgottenAtTheFirstUpdate) {
  CTemplateObject parent, sword;
  parent.SetTemplate(knight.get());
  parent.SetLocalMatrix(At(0, 5, 0));
  ASSERT_TRUE(sword.SetParent(&parent));
  sword.LinkWithBone("hand");
  sword.SetLocalMatrix(At(1, 0, 0));
  EXPECT_EQ(sword.GetParentBone(), "");
  EXPECT_EQ(sword.GetWorldMatrix().GetTranslation(), Vec3(1, 5, 0));
  // Frames propagate to children; the previous frame is kept.
  parent.SetFrame(3);
  parent.SetFrame(7.5f);
  EXPECT_EQ(parent.GetPrevFrame(), 3.0f);
  EXPECT_FALSE(sword.IsHierarchyDirty());
}

// A child carried by a bone finds the bone again when its parent changes template: it once kept
// the old template's track, which the new one holds for another bone or not at all.
TEST_F(TemplateObject, ABoneChildFollowsTheBoneOfItsParentsNewTemplate) {
  auto hold = [](const std::vector<std::pair<const char*, float>>& bones) {
    AlfAnimation animation = MakeAlfAnimation("hold");
    for (const auto& [bone, height] : bones)
      AddAlfTrack(animation, bone, {AlfMatrixFromEngine(At(0, height, 0)), AlfMatrixFromEngine(At(0, height, 0))});
    AddAlfSkin(animation, Vec3(), 0);
    return EncodeAlfFile(animation);
  };
  WriteBytes("animations/knight/hold.alf", hold({{"root", 0}, {"hand", 3}}));
  WriteBytes("animations/pawn/hold.alf", hold({{"hand", 7}}));
  ASSERT_EQ(knight->FindAnimation("hold"), 0);
  ASSERT_EQ(pawn->FindAnimation("hold"), 0);
  // Where a sword in the hand of a holder of this template is.
  auto carry = [](CTemplateObject& holder, CTemplateObject& sword, CPMTemplate* model) {
    holder.SetTemplate(model);
    holder.SetAnimation(0);
    EXPECT_TRUE(sword.SetParent(&holder));
    sword.LinkWithBone("hand");
    sword.SetLocalMatrix(At(1, 0, 0));
    return sword.GetWorldMatrix().GetTranslation();
  };
  CTemplateObject parent, sword, reference, referenceSword;
  Vec3 onKnight = carry(parent, sword, knight.get());
  Vec3 onPawn = carry(reference, referenceSword, pawn.get());
  ASSERT_NE(onKnight, onPawn);
  parent.SetTemplate(pawn.get());
  parent.SetFrame(1);
  EXPECT_EQ(sword.GetParentBone(), "hand");
  EXPECT_EQ(sword.GetWorldMatrix().GetTranslation(), onPawn);
}

TEST_F(TemplateObject, HiddenTrianglesAreCountedAgainstTheTemplate) {
  CTemplateObject object;
  object.SetTemplate(knight.get());
  EXPECT_FALSE(object.IsPartHidden(3));
  EXPECT_TRUE(object.IsPartHidden(4));
  EXPECT_TRUE(object.IsPartHidden(-1));
  object.SetPartHidden(4, true);
  object.SetPartHidden(-1, true);
  object.SetPartHidden(2, true);
  EXPECT_TRUE(object.IsPartHidden(2));
  EXPECT_FALSE(object.IsPartHidden(3));
  object.FreeHiddenFlags();
  EXPECT_FALSE(object.IsPartHidden(2));
}

TEST_F(TemplateObject, DeviceDataFollowTheTemplate) {
  CTemplateObject object;
  object.SetTemplate(knight.get());
  object.SetId(7);
  ASSERT_TRUE(object.CreateDeviceObjects(nullptr, scene.get()));
  EXPECT_EQ(object.GetId(), -1);
  EXPECT_EQ(object.GetObjectVertexCount(), 8u);
  EXPECT_EQ(object.GetObjectVertices()[6].w, 1.0f);
  EXPECT_EQ(object.GetLodLists().size(), knight->GetNumBatches());
  EXPECT_TRUE(object.HasDeviceDataFor(knight.get()));
  object.SetPartHidden(3, true);

  // Arrays sized for the knight are let go when the object becomes a pawn.
  object.SetTemplate(pawn.get());
  EXPECT_EQ(object.GetEventPrefix(), "pawn");
  EXPECT_EQ(object.GetObjectVertexCount(), 0u);
  EXPECT_EQ(object.GetVertexNormals(), nullptr);
  EXPECT_FALSE(object.HasDeviceDataFor(pawn.get()));
  EXPECT_TRUE(object.IsPartHidden(3));  // beyond the pawn's two triangles
  EXPECT_FALSE(object.IsPartHidden(1));
  EXPECT_EQ(object.GetVertexPosition(2), Vec3(1, 1, 0));  // the template's own until made
  ASSERT_TRUE(object.CreateDeviceObjects(nullptr, scene.get()));
  EXPECT_TRUE(object.HasDeviceDataFor(pawn.get()));

  object.ReleaseDeviceObjects();
  EXPECT_EQ(object.GetLastLOD(), -1.0f);
  EXPECT_FALSE(object.HasDeviceDataFor(pawn.get()));
}

class TemplateObjectSegment : public TemplateObject {
 protected:
  void SetUp() override {
    TemplateObject::SetUp();
    object.SetTemplate(knight.get());
    object.SetLocalMatrix(At(0, 0, 100));
  }
  bool Hit(const Vec3& from, const Vec3& to) {
    hit = HitInfo();
    return object.IntersectLine(hit, from, to);
  }

  CTemplateObject object;
  HitInfo hit;
};

TEST_F(TemplateObjectSegment, TheNearestTriangleOnTheSegmentIsHit) {
  ASSERT_TRUE(Hit(Vec3(0.2f, 0.3f, 90), Vec3(0.2f, 0.3f, 120)));
  EXPECT_EQ(hit.index[1], 1);  // the near square's upper-left half
  EXPECT_NEAR(hit.point.z, 100.0f, 1e-4f);
  EXPECT_EQ(hit.normal, Vec3(0, 0, 1));

  ASSERT_TRUE(Hit(Vec3(0.3f, 0.2f, 120), Vec3(0.3f, 0.2f, 90)));
  EXPECT_EQ(hit.index[1], 2);  // from the other side, the far square first
  EXPECT_NEAR(hit.point.z, 110.0f, 1e-4f);

  ASSERT_TRUE(Hit(Vec3(0.2f, 0.3f, 90), Vec3(0.2f, 0.3f, 105)));
  EXPECT_EQ(hit.index[1], 1);
}

TEST_F(TemplateObjectSegment, SegmentsThatStopShortOrCannotHitMiss) {
  EXPECT_FALSE(Hit(Vec3(0.2f, 0.3f, 90), Vec3(0.2f, 0.3f, 99.5f))) << "the ray would hit, the segment ends before";
  EXPECT_FALSE(Hit(Vec3(0.2f, 0.3f, 100), Vec3(0.2f, 0.3f, 100))) << "no length, no direction";
  EXPECT_FALSE(Hit(Vec3(5, 0, 90), Vec3(5, 0, 120))) << "beside the box";
  EXPECT_FALSE(Hit(Vec3(0.2f, 0.3f, 80), Vec3(0.2f, 0.3f, 50))) << "the box lies behind";
  hit = HitInfo();
  hit.flags[1] = 1;
  EXPECT_FALSE(object.IntersectLine(hit, Vec3(0.2f, 0.3f, 90), Vec3(0.2f, 0.3f, 120)));
  object.SetRenderable(false);
  EXPECT_FALSE(Hit(Vec3(0.2f, 0.3f, 90), Vec3(0.2f, 0.3f, 120)));
}

TEST_F(TemplateObjectSegment, HiddenTrianglesLetTheSegmentThrough) {
  object.SetPartHidden(1, true);
  ASSERT_TRUE(Hit(Vec3(0.2f, 0.3f, 90), Vec3(0.2f, 0.3f, 120)));
  EXPECT_EQ(hit.index[1], 3);
  EXPECT_NEAR(hit.point.z, 110.0f, 1e-4f);
}

TEST_F(TemplateObjectSegment, TrianglesAndHelpersInTheWorld) {
  // The camera at the origin looks along +z.
  scene->SetMatrix(qorScene::kMatrixView, Matrix4());
  scene->SetFOVAndClipPlanes(60, 5, 20000);
  const CFrustum& ahead = *scene->GetFrustum();
  std::vector<CollectedTriangle> triangles;
  object.CollectTriangles(triangles, ahead);
  ASSERT_EQ(triangles.size(), 4u);
  EXPECT_EQ(triangles[3].corner[1], Vec3(1, 1, 110));
  EXPECT_EQ(object.GetSphereCentre(), Vec3(0, 0, 105));

  object.SetLocalMatrix(At(0, 0, -100));  // behind the camera
  triangles.clear();
  object.CollectTriangles(triangles, ahead);
  EXPECT_TRUE(triangles.empty());

  // A triangle as the sorted pass takes it: corners 2, 1, 0 placed, v turned for the device.
  TransparentVertex corners[3];
  bool transparent = true;
  EXPECT_EQ(knight->GetTriangleCorners(&object, 1, corners, transparent), CPMTemplate::kNoLevelMaterial);
  EXPECT_FALSE(transparent);
  EXPECT_EQ(corners[0].position, Vec3(-1, 1, -100));
  EXPECT_EQ(corners[2].position, Vec3(-1, -1, -100));
  EXPECT_EQ(corners[1].u0, 1.0f);
  EXPECT_EQ(corners[1].v0, -1.0f);
  EXPECT_EQ(knight->GetTriangleCorners(&object, 4, corners, transparent), CPMTemplate::kNoLevelMaterial);

  Vec3 tip;
  ASSERT_TRUE(object.GetHelper("TIP", tip, false));
  EXPECT_EQ(tip, Vec3(0, 0, -90));
  ASSERT_TRUE(object.GetHelper("tip", tip, true));
  EXPECT_EQ(tip, Vec3(0, 0, 10));
  EXPECT_FALSE(object.GetHelper("toe", tip, true));
}

}  // namespace
