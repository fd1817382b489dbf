// Texture projectors: the receivers they draw over, the side of the projector they keep, and the
// projected shadows of the shadow manager on the objects below a caster.
#include <gtest/gtest.h>

#include <cstring>

#include "ShadowFixture.h"
#include "core/DeviceMatrix.h"
#include "editor/CFloorGrid.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/CTerrain.h"
#include "render/CTexture.h"
#include "render/CTextureProjector.h"
#include "render/InvertRigidTransform.h"

namespace {

// The volume is centred on the projector's axis: size 20 covers 10 units to each side, with a
// depth of 1000 in front.
Matrix4 ortho(float size) {
  D3DXMATRIX m;
  D3DXMatrixOrthoLH(&m, size, size, 0, 1000);
  return FromD3DMatrix(m);
}

// Looking down from p, x to the right and z up the image.
Matrix4 lookingDown(const Vec3& p) {
  Matrix4 placement;
  // The quarter turn sends local +z, the viewing direction, to world -y and local +y to world +z.
  placement.RotationX(3.14159265f / 2);
  placement.SetTranslation(p);
  return placement;
}

// Two flat leaves of an octree, one under the projector and one far aside, drawn white.
class Terrain : public CSceneObject, public CTerrain {
 public:
  // Has to match kFvf in order and size: position, normal, then two 2D texture coordinate sets
  // held in uv, 40 bytes in all.
  struct Vertex {
    Vec3 position, normal;
    float uv[4];
  };
  explicit Terrain(IDirect3DDevice8* device) {
    // The leaves span x from -20 to 0 and from 40 to 60, which leaves a gap wide enough for a
    // projector at x = 0 to reach only the first.
    const float x0[2] = {-20, 40};
    Vertex vertices[8];
    uint16_t indices[12];
    auto root = std::make_unique<OctreeNode>();
    root->boundsMin = Vec3(-20, -1, -20), root->boundsMax = Vec3(60, 1, 20);
    for (int q = 0; q < 2; ++q) {
      const Vec3 corners[4] = {Vec3(x0[q], 0, -20), Vec3(x0[q] + 20, 0, -20), Vec3(x0[q] + 20, 0, 20),
                               Vec3(x0[q], 0, 20)};
      for (int i = 0; i < 4; ++i) vertices[4 * q + i] = {corners[i], Vec3(0, 1, 0), {0, 0, 0, 0}};
      // Clockwise seen from above, which Direct3D takes as the front by default.
      const uint16_t quad[6] = {0, 2, 1, 0, 3, 2};
      for (int i = 0; i < 6; ++i) indices[6 * q + i] = static_cast<uint16_t>(4 * q + quad[i]);
      auto leaf = std::make_unique<OctreeNode>();
      leaf->boundsMin = Vec3(x0[q], -1, -20), leaf->boundsMax = Vec3(x0[q] + 20, 1, 20);
      // Both leaves share one pair of buffers, so the ranges are absolute: for q = 1, vertices 4
      // to 7 and two triangles from index 6. The index buffer does not exist yet and is filled in
      // below.
      leaf->subsets.push_back({nullptr, 0, static_cast<uint32_t>(4 * q), static_cast<uint32_t>(4 * q + 3),
                               static_cast<uint32_t>(6 * q), 2});
      root->children[q] = std::move(leaf);
    }
    // Managed buffers survive a device reset, so ReleaseDeviceObjects and CreateDeviceObjects have
    // nothing to do, and the destructor releases them.
    EXPECT_EQ(device->CreateVertexBuffer(sizeof vertices, 0, kFvf, D3DPOOL_MANAGED, &m_vertices), D3D_OK);
    EXPECT_EQ(device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_indices), D3D_OK);
    BYTE* data = nullptr;
    m_vertices->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof vertices);
    m_vertices->Unlock();
    m_indices->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof indices);
    m_indices->Unlock();
    // Has to happen before SetRoot takes the tree. Only two child slots are filled, hence the null
    // test.
    for (auto& child : root->children)
      if (child) child->subsets[0].indexBuffer = m_indices;
    m_octree.SetRoot(std::move(root));
  }
  ~Terrain() override {
    m_vertices->Release();
    m_indices->Release();
  }
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override {
    scene->SetMatrix(qorScene::kMatrixWorld, Matrix4());
    scene->ApplyTransforms(device);
    device->SetTexture(0, nullptr);
    device->SetVertexShader(kFvf);
    device->SetStreamSource(0, m_vertices, sizeof(Vertex));
    device->SetIndices(m_indices, 0);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 4);
    // Unbinding makes the device give up its references to the buffers, so the destructor's
    // Release is not held up by a leftover binding.
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    return 4;
  }
  COctree* GetOctree() override { return &m_octree; }
  IDirect3DVertexBuffer8* GetVertexBuffer(int32_t index) override { return index == 0 ? m_vertices : nullptr; }

 private:
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;
  COctree m_octree;
  IDirect3DVertexBuffer8* m_vertices = nullptr;
  IDirect3DIndexBuffer8* m_indices = nullptr;
};

class TextureProjector : public ShadowScene {
 protected:
  // The texture goes first, while what the base fixture set up still exists.
  void TearDown() override {
    texture.reset();
    ShadowScene::TearDown();
  }
  // A half-transparent black texture in a projector of the level, looking down from p.
  CTextureProjector* Projector(const Vec3& p, float size) {
    // Alpha 0x80 is 128 of 255, so blending black over white leaves 255 * 127 / 255 = 127, the
    // value the tests look for.
    const uint32_t black[4] = {0x80000000, 0x80000000, 0x80000000, 0x80000000};
    // The fixture owns the texture and the projector gets a bare pointer. Call Projector once per
    // test: a second call destroys the texture the first projector was given.
    texture = std::make_unique<CTexture>("black", 2, 2, 8, black, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 1);
    auto* projector = new CTextureProjector();
    projector->SetTexture(texture.get());
    projector->SetMatrix(CTextureProjector::kPlacement, lookingDown(p));
    projector->SetMatrix(CTextureProjector::kProjection, ortho(size));
    level->QueueObject(projector, true);
    // Queued objects enter the level here, so the projector is in place before the next frame.
    level->ProcessPendingObjects(scene.get());
    return projector;
  }
  std::unique_ptr<CTexture> texture;
};

// Size 30 covers x from -15 to 15, so all four points lie within the projection sideways and only
// their height against the projector at y = 20 decides the colour.
TEST_F(TextureProjector, ColoursOnlyWhatLiesInFrontOfIt) {
  Start(0, 0);
  PMModel wall = FixedModel();
  // Upright in the plane z = 0, from below the projector to above it.
  AddQuad(wall, Vec3(-20, -20, 0), Vec3(20, -20, 0), Vec3(20, 60, 0), Vec3(-20, 60, 0));
  // The same quad with its corners in reverse order, so that the wall shows from either side.
  AddQuad(wall, Vec3(-20, 60, 0), Vec3(20, 60, 0), Vec3(20, -20, 0), Vec3(-20, -20, 0));
  Place(Template("models\\wall", wall), Vec3(), false);
  Projector(Vec3(0, 20, 0), 30);
  std::vector<D3DCOLOR> pixels = Frame();
  EXPECT_NEAR(Red(At(pixels, Vec3(0, 0, 0))), 127, 6);
  EXPECT_NEAR(Red(At(pixels, Vec3(8, 15, 0))), 127, 6);
  EXPECT_GT(Red(At(pixels, Vec3(0, 35, 0))), 230);
  EXPECT_GT(Red(At(pixels, Vec3(8, 50, 0))), 230);
}

TEST_F(TextureProjector, TerrainLeavesInsideTheFrustumTakeTheProjection) {
  Start(0, 0);
  auto* terrain = new Terrain(device);
  level->QueueObject(terrain, true);
  level->ProcessPendingObjects(scene.get());
  level->SetTerrain(terrain);
  CTextureProjector* projector = Projector(Vec3(0, 20, 0), 20);
  // Updated by hand so that the collected leaves can be checked before a frame is drawn. The
  // projection covers x from -10 to 10 and so meets only the leaf from -20 to 0.
  projector->Update(scene.get());
  ASSERT_EQ(projector->GetTerrainNodes().size(), 1u);
  std::vector<D3DCOLOR> pixels = Frame();
  EXPECT_NEAR(Red(At(pixels, Vec3(-5, 0, 0))), 127, 6);
  // This point is outside the 20 unit projection but in a leaf that is drawn whole, so it is
  // darkened too.
  EXPECT_NEAR(Red(At(pixels, Vec3(-15, 0, 15))), 127, 6);  // the clamped edge of the texture
  EXPECT_GT(Red(At(pixels, Vec3(50, 0, 0))), 230);
  level->SetTerrain(nullptr);
}

TEST_F(TextureProjector, FloorGridsAreCollectedWhenTheLevelChanges) {
  Start(0, 0);
  CTextureProjector projector;
  // Collects once from the level without a grid, so the later update has an earlier result that it
  // must replace.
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
  // Brings the second level up to the first one's change count, one processed object at a time. A
  // projector that compared only the counts would then keep the old grid.
  while (other->GetChangeCount() < level->GetChangeCount()) {
    other->QueueObject(new CTemplateObject(), true);
    other->ProcessPendingObjects(scene.get());
  }
  // If the counts differed, the last check would pass without testing the comparison of levels.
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
    // The slabs meet at x = 0 but lie at heights 0 and -5, so one shadow has to fall correctly on
    // two levels.
    AddGround(slab, -8, -8, 0, 8, 0);
    AddGround(slab, 0, -8, 8, 8, -5);
    Place(Template("models\\slabs", slab), Vec3(), false);
    PMModel aside = FixedModel();
    AddGround(aside, 30, -8, 45, 8, 0);
    Place(Template("models\\aside", aside), Vec3(), false);
    PMModel box = FixedModel();
    AddBox(box, Vec3(), 5);
    caster = Caster(Template("models\\box", box), Vec3(0, 20, 0), qorShadowManager::kProjectedShadow);
    Reopen();
    // Straight down, so the shadow lands at the caster's own x and z, across the edge between the
    // slabs.
    Shadows()->SetLightDirection(Vec3(0, -1, 0));
    Shadows()->SetLightColor(1, 1, 1, 1);
  }
  // Reads slot 0 without a check, so a slot must exist; the test draws a frame with its single
  // caster first.
  CTextureProjector* SlotProjector() { return Shadows()->GetProjectedSlots()[0].projector.get(); }
  ShadowCasterObject* caster = nullptr;
};

TEST_F(ProjectedShadow, FallsOnTheReceiversBelowTheCasterAndNoWhereElse) {
  std::vector<D3DCOLOR> pixels = Frame();
  EXPECT_TRUE(Shadowed(At(pixels, Vec3(-3, 0, -3))));
  EXPECT_TRUE(Shadowed(At(pixels, Vec3(3, -5, -3))));
  EXPECT_GT(Red(At(pixels, Vec3(-7, 0, -7))), 230);
  EXPECT_GT(Red(At(pixels, Vec3(38, 0, 0))), 230);
  // Of the receivers registered this frame: the two slabs (2 triangles each), not the one
  // aside, outside the frustum, and not the caster itself.
  EXPECT_EQ(scene->GetShadowReceiverCount(), 3u);
  // The caster is itself a receiver, and without this exclusion its own shadow would be drawn on
  // it.
  EXPECT_EQ(SlotProjector()->GetExcludedId(), caster->GetShadow());
  EXPECT_EQ(SlotProjector()->DrawObjects(device, scene.get()), 4);
  // With -1 no receiver is left out, and the caster's box adds its 24 triangles to the 4 of the
  // slabs.
  SlotProjector()->SetExcludedId(-1);
  EXPECT_EQ(SlotProjector()->DrawObjects(device, scene.get()), 4 + 24);
}

TEST(InvertRigidTransform, UndoesARotationAndTranslation) {
  Matrix4 rigid;
  // The axis is normalised because only a unit axis gives a pure rotation, and the function under
  // test expects a rigid matrix without scaling.
  rigid.RotationAxis(Vec3(1, 2, 3).Normalized(), 0.7f);
  rigid.SetTranslation(Vec3(4, -5, 6));
  Matrix4 product = rigid * InvertRigidTransform(rigid);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
}

}  // namespace
