// The two flower shapes: their vertices, triangles and colours, the random stem and leaves of the
// flower, and the device meshes made of them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EffectsFixture.h"
#include "effects/CFlowerPlant.h"
#include "effects/CGrassBlade.h"
#include "effects/FlowerColours.h"

namespace {

D3DCOLOR argb(int a, int r, int g, int b) { return D3DCOLOR(a) << 24 | D3DCOLOR(r) << 16 | D3DCOLOR(g) << 8 | D3DCOLOR(b); }

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Draws 0.5 for every stem draw, then `leafDraw` for everything after.
class StemThenLeaves {
 public:
  explicit StemThenLeaves(int leafDraw) : m_leafDraw(leafDraw) {}
  int operator()() { return m_calls++ < 6 ? 16384 : m_leafDraw; }

 private:
  int m_leafDraw;
  int m_calls = 0;
};

TEST(FlowerColours, EachColourIsStoredAsItsTruncatedBytes) {
  const struct {
    D3DCOLOR colour, bytes;
  } cases[] = {
      {flower_colours::kDarkGreen, argb(255, 12, 63, 20)},     {flower_colours::kLightGreen, argb(255, 12, 89, 17)},
      {flower_colours::kCentreYellow, argb(255, 191, 178, 25)}, {flower_colours::kRimYellow, argb(255, 178, 153, 12)},
      {flower_colours::kPetalWhite, argb(255, 229, 229, 229)},  {flower_colours::kPetalRim, argb(255, 216, 204, 204)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.colour, c.bytes);
}

TEST(GrassBlade, TenVerticesAndTrianglesBendingToItsTipAtTwentyFiveDegrees) {
  CGrassBlade blade;
  const FlowerPart& part = blade.GetGeometry();
  ASSERT_EQ(part.vertices.size(), 10u);
  ASSERT_EQ(part.triangles.size(), 10u);
  ExpectNear(part.vertices[9].Position(), Vec3(0, 36.2523f, 16.9047f), 1e-3f);
  // 1.9 wide at the base, its edges set back from the dark spine.
  EXPECT_NEAR(part.vertices[2].x - part.vertices[0].x, 1.9f, 1e-4f);
  EXPECT_NEAR(part.vertices[0].z, -0.475f, 1e-4f);
  for (int level = 0; level < 3; ++level) {
    EXPECT_EQ(part.vertices[3 * level].colour, flower_colours::kLightGreen);
    EXPECT_EQ(part.vertices[3 * level + 1].colour, flower_colours::kDarkGreen);
  }
  for (const FlowerTriangle& triangle : part.triangles)
    for (uint32_t index : triangle.index) EXPECT_LT(index, 10u);
}

TEST(FlowerPlant, PartsJoinInto102VerticesAnd94TrianglesEachPartPastTheVerticesBeforeIt) {
  CFlowerPlant plant;
  const struct {
    const FlowerPart& part;
    size_t vertices, triangles, offset;
  } parts[] = {{plant.GetStem(), 12, 18, 0},
               {plant.GetLeaves(), 18, 12, 12},
               {plant.GetDisc(), 9, 8, 30},
               {plant.GetPetals(), 63, 56, 39}};
  const FlowerPart joined = plant.Joined();
  ASSERT_EQ(joined.vertices.size(), 102u);
  ASSERT_EQ(joined.triangles.size(), 94u);
  size_t firstTriangle = 0;
  for (const auto& p : parts) {
    ASSERT_EQ(p.part.vertices.size(), p.vertices);
    ASSERT_EQ(p.part.triangles.size(), p.triangles);
    for (size_t t = 0; t < p.triangles; ++t)
      for (int corner = 0; corner < 3; ++corner) {
        const uint32_t own = p.part.triangles[t].index[corner];
        ASSERT_LT(own, p.vertices);
        EXPECT_EQ(joined.triangles[firstTriangle + t].index[corner], own + p.offset);
      }
    firstTriangle += p.triangles;
  }
}

TEST(FlowerPlant, MiddleDrawsGrowAStraightStem18Point75TallUnderTheDiscAndPetals) {
  CFlowerPlant plant([] { return 16384; });
  const Vec3* spine = plant.GetSpine();
  for (int k = 0; k <= 3; ++k) ExpectNear(spine[k], Vec3(0, 6.25f * k, 0), 1e-3f);
  ExpectNear(plant.GetDisc().vertices[0].Position(), Vec3(0, 18.75f + 0.375f, 0), 1e-3f);
  // Petal 0 points along +z from the stem's top, 3.25 + 2.5 out at its far rim.
  ExpectNear(plant.GetPetals().vertices[3].Position(), Vec3(0, 18.75f, 5.75f), 1e-3f);
  // The ring radii narrow from 0.5 at the base to 0.3 at the top.
  EXPECT_NEAR(plant.GetStem().vertices[0].x, 0.5f, 1e-4f);
  EXPECT_NEAR(plant.GetStem().vertices[9].x, 0.3f, 1e-4f);
  EXPECT_EQ(plant.GetStem().vertices[0].colour, flower_colours::kDarkGreen);
  EXPECT_EQ(plant.GetStem().vertices[9].colour, flower_colours::kLightGreen);
}

TEST(FlowerPlant, ALeafAttachedAtHeightTenIsFourUnitsLong) {
  // An odd draw picks the upper segment; 0.6 of the way up it is height 10.
  CFlowerPlant plant(StemThenLeaves(19661));
  const std::vector<FlowerVertex>& leaf = plant.GetLeaves().vertices;
  const Vec3 a = leaf[0].Position();
  EXPECT_NEAR(a.y, 10.0f, 1e-3f);
  EXPECT_NEAR((leaf[1].Position() - a).Length(), 3.0f, 1e-3f);  // the edges run 0.75 of it
  EXPECT_NEAR((leaf[5].Position() - a).Length(), 3.0f, 1e-3f);
  // The middle reaches the full length once its droop of a half is taken back.
  EXPECT_NEAR((leaf[3].Position() + Vec3(0, 0.5f, 0) - a).Length(), 4.0f, 1e-3f);
}

using FlowerMeshDevice = EffectsScene;

TEST_F(FlowerMeshDevice, DeviceMeshesKeepEveryVertexAndTriangleAndGoWithRelease) {
  CGrassBlade blade;
  CFlowerPlant plant;
  ASSERT_TRUE(blade.Create(scene->GetDevice()));
  ASSERT_TRUE(plant.Create(scene->GetDevice()));
  EXPECT_EQ(blade.GetDeviceVertexCount(), 10u);
  EXPECT_EQ(blade.GetDeviceTriangleCount(), 10u);
  EXPECT_EQ(plant.GetDeviceVertexCount(), 102u);
  EXPECT_EQ(plant.GetDeviceTriangleCount(), 94u);
  EXPECT_TRUE(blade.Release());
  EXPECT_EQ(blade.GetDeviceMesh(), nullptr);
  EXPECT_EQ(blade.Draw(scene->GetDevice(), scene.get()), 0);
}

TEST_F(FlowerMeshDevice, ABladeInFrontOfTheCameraIsDrawnInItsGreens) {
  CGrassBlade blade;
  IDirect3DDevice8* device = scene->GetDevice();
  ASSERT_TRUE(blade.Create(device));
  // Facing the blade's front from close by, its middle at the centre of the view.
  scene->SetFOVAndClipPlanes(60, 1, 1000);
  scene->LookAt(Vec3(0, 20, -15), Vec3(0, 20, 0), 0);
  scene->SetMatrix(qorScene::kMatrixWorld, Matrix4());
  scene->ApplyTransforms(device);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  EXPECT_EQ(blade.Draw(device, scene.get()), 10);
  device->EndScene();
  const std::vector<D3DCOLOR> pixels = BackBuffer();
  const D3DCOLOR centre = pixels[32 * 64 + 32];
  EXPECT_NEAR(int(centre >> 16 & 0xFF), 12, 2);
  EXPECT_GE(int(centre >> 8 & 0xFF), 62);  // between the dark spine and the light edges
  EXPECT_LE(int(centre >> 8 & 0xFF), 90);
  EXPECT_EQ(pixels[32 * 64 + 4] & 0xFFFFFF, 0u);  // beside the blade
}

}  // namespace
