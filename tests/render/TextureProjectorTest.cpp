// Texture projectors: the receivers they draw over, the side of the projector they keep, and the
// projected shadows of the shadow manager on the objects below a caster.
#include <gtest/gtest.h>

#include "ShadowFixture.h"
#include "editor/CFloorGrid.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/CTexture.h"
#include "render/CTextureProjector.h"
#include "render/InvertRigidTransform.h"

namespace {

Matrix4 Ortho(float size) {
  D3DXMATRIX m;
  D3DXMatrixOrthoLH(&m, size, size, 0, 1000);
  return Matrix4(&m.m[0][0]);
}

// Looking down from p, x to the right and z up the image.
Matrix4 LookingDown(const Vec3& p) {
  Matrix4 placement;
  placement.RotationX(3.14159265f / 2);
  placement.SetTranslation(p);
  return placement;
}

class TextureProjector : public ShadowScene {
 protected:
  void TearDown() override {
    texture.reset();
    ShadowScene::TearDown();
  }
  // An opaque black texture in a projector of the level, looking down from p.
  CTextureProjector* Projector(const Vec3& p, float size) {
    const uint32_t black[4] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    texture = std::make_unique<CTexture>("black", 2, 2, 8, black, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 1);
    auto* projector = new CTextureProjector();
    projector->SetTexture(texture.get());
    projector->SetMatrix(CTextureProjector::kPlacement, LookingDown(p));
    projector->SetMatrix(CTextureProjector::kProjection, Ortho(size));
    level->QueueObject(projector, true);
    level->ProcessPendingObjects(scene.get());
    return projector;
  }
  std::unique_ptr<CTexture> texture;
};

TEST_F(TextureProjector, ColoursOnlyWhatLiesInFrontOfIt) {
  Start(0, 0);
  PMModel wall = FixedModel();
  // Upright in the plane z = 0, from below the projector to above it.
  AddQuad(wall, Vec3(-20, -20, 0), Vec3(20, -20, 0), Vec3(20, 60, 0), Vec3(-20, 60, 0));
  AddQuad(wall, Vec3(-20, 60, 0), Vec3(20, 60, 0), Vec3(20, -20, 0), Vec3(-20, -20, 0));
  Place(Template("models\\wall", wall), Vec3(), false);
  Projector(Vec3(0, 20, 0), 30);
  std::vector<D3DCOLOR> pixels = Frame();
  EXPECT_LT(Red(At(pixels, Vec3(0, 0, 0))), 40);
  EXPECT_LT(Red(At(pixels, Vec3(8, 15, 0))), 40);
  EXPECT_GT(Red(At(pixels, Vec3(0, 35, 0))), 230);
  EXPECT_GT(Red(At(pixels, Vec3(8, 50, 0))), 230);
}

TEST_F(TextureProjector, FloorGridsAreCollectedWhenTheLevelChanges) {
  Start(0, 0);
  CTextureProjector projector;
  projector.Update(scene.get());
  EXPECT_TRUE(projector.GetReceivers().empty());
  auto* grid = new CFloorGrid(Vec3(), 2, 2, 10, "top", "side");
  level->QueueObject(grid, true);
  level->ProcessPendingObjects(scene.get());
  projector.Update(scene.get());
  ASSERT_EQ(projector.GetReceivers().size(), 1u);
  EXPECT_EQ(projector.GetReceivers()[0], grid);

  // Another level at the same change count is still another level.
  ASSERT_TRUE(scene->LoadEmptyLevel("other"));
  ASSERT_TRUE(scene->SwitchLevel("other"));
  CLevel* other = scene->GetLevel();
  while (other->GetChangeCount() < level->GetChangeCount()) {
    other->QueueObject(new CTemplateObject(), true);
    other->ProcessPendingObjects(scene.get());
  }
  ASSERT_EQ(other->GetChangeCount(), level->GetChangeCount());
  projector.Update(scene.get());
  EXPECT_TRUE(projector.GetReceivers().empty());
}

TEST_F(TextureProjector, WithoutATextureNothingIsDrawn) {
  Start(0, 0);
  CTextureProjector projector;
  EXPECT_EQ(projector.DrawReceivers(device, scene.get()), -1);
}

class ProjectedShadow : public ShadowScene {
 protected:
  void SetUp() override {
    ShadowScene::SetUp();
    Start(0, 1);
    PMModel slab = FixedModel();
    AddGround(slab, -8, -8, 0, 8, 0);
    AddGround(slab, 0, -8, 8, 8, -5);
    Place(Template("models\\slabs", slab), Vec3(), false);
    PMModel aside = FixedModel();
    AddGround(aside, 40, -8, 60, 8, 0);
    Place(Template("models\\aside", aside), Vec3(), false);
    PMModel box = FixedModel();
    AddBox(box, Vec3(), 5);
    caster = Caster(Template("models\\box", box), Vec3(0, 20, 0), qorShadowManager::kProjectedShadow);
    Reopen();
    Shadows()->SetLightDirection(Vec3(0, -1, 0));
    Shadows()->SetLightColor(1, 1, 1, 1);
  }
  CTextureProjector* SlotProjector() { return Shadows()->GetProjectedSlots()[0].projector.get(); }
  ShadowCasterObject* caster = nullptr;
};

TEST_F(ProjectedShadow, FallsOnTheReceiversBelowTheCasterAndNoWhereElse) {
  std::vector<D3DCOLOR> pixels = Frame();
  EXPECT_LT(Red(At(pixels, Vec3(-3, 0, -3))), 140);
  EXPECT_LT(Red(At(pixels, Vec3(3, -5, -3))), 140);
  EXPECT_GT(Red(At(pixels, Vec3(-7, 0, -7))), 230);
  EXPECT_GT(Red(At(pixels, Vec3(50, 0, 0))), 230);
  // Of the receivers registered this frame: the two slabs (4 triangles each), not the one
  // aside, outside the frustum, and not the caster itself.
  EXPECT_EQ(scene->GetShadowReceiverCount(), 3u);
  EXPECT_EQ(SlotProjector()->GetExcludedId(), caster->GetShadow());
  EXPECT_EQ(SlotProjector()->DrawObjects(device, scene.get()), 8);
  SlotProjector()->SetExcludedId(-1);
  EXPECT_EQ(SlotProjector()->DrawObjects(device, scene.get()), 8 + 24);
}

TEST(InvertRigidTransform, UndoesARotationAndTranslation) {
  Matrix4 rigid;
  rigid.RotationAxis(Vec3(1, 2, 3).Normalized(), 0.7f);
  rigid.SetTranslation(Vec3(4, -5, 6));
  Matrix4 product = rigid * InvertRigidTransform(rigid);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
}

}  // namespace
