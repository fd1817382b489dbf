// What the transparent-triangle queue draws its textured and untextured triangles with: the
// "default" material, and the base texture of a level material.
#include "RenderTestUtil.h"
#include "core/CLevel.h"
#include "core/Matrix4.h"
#include "render/CMaterial.h"
#include "render/CTexture.h"
#include "render/MaterialParams.h"

namespace {

class SortedTriangleMaterial : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Clip space: x and y from -1 to 1 across the back buffer.
    scene->SetMatrix(qorScene::kMatrixProjection, Matrix4());
    Clear(0xFF000000);
    WriteFile("Textures/white.tga", Tga(1, 1, 0xFFFFFFFF));
    WriteFile("Textures/blue.tga", Tga(1, 1, 0xFF0000FF));
    ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "white", 1));
    ASSERT_TRUE(scene->LoadTexture(".\\Textures\\", "blue", 1));
  }

  // Lighting as under a sky dome: a white light from above, a green "default" material, and a
  // red material left on the device by an earlier draw.
  void LightWithGreenDefault() {
    scene->EnableSkyDome(true);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, -1, 0};
    device->SetLight(0, &light);
    MaterialParams* fallback = scene->GetOrCreateMaterial("default");
    fallback->material.Diffuse = {0, 1, 0, 1};
    D3DMATERIAL8 red{};
    red.Diffuse = red.Ambient = {1, 0, 0, 1};
    device->SetMaterial(&red);
  }

  // A square of side 0.8 about (x, y), kind 2, opaque white factor.
  void Square(float x, float y, CTexture* texture) {
    scene->AddBillboard(Vec3(x, y, 0.5f), 0.8f, 0.8f, texture, 2, 0xFFFFFFFF);
  }
};

TEST_F(SortedTriangleMaterial, TexturedAndUntexturedTrianglesDrawWithTheDefaultMaterial) {
  LightWithGreenDefault();
  Square(-0.5f, 0, scene->FindTexture("white"));
  Square(0.5f, 0, nullptr);
  EXPECT_EQ(scene->DrawSortedTriangles(device), 4);
  EXPECT_TRUE(RgbNear(Pixel(4, 8), 0xFF00FF00));
  EXPECT_TRUE(RgbNear(Pixel(12, 8), 0xFF00FF00));
}

TEST_F(SortedTriangleMaterial, ATriangleWithALevelMaterialTakesItsBaseTexture) {
  ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
  ASSERT_TRUE(scene->SwitchLevel("arena"));
  // Entering the level made the device objects again: a new depth buffer and projection.
  scene->SetMatrix(qorScene::kMatrixProjection, Matrix4());
  Clear(0xFF000000);
  auto* material = new CMaterial;
  material->SetTexture(CMaterial::kBaseSlot, "blue", nullptr);
  ASSERT_TRUE(scene->InsertMaterial(material, scene->GetLevel(), "blue surface"));
  material->CreateDeviceObjects(device, scene.get());
  int16_t index = int16_t(scene->GetLevel()->FindNamedIndex("blue surface"));
  // Another triangle's texture is bound before it; an index the level does not hold binds none.
  Square(-0.5f, 0, scene->FindTexture("white"));
  QueueSquare(index, 2, 0, 0, 0.2f);
  QueueSquare(int16_t(index + 1), 2, 0.5f, 0, 0.2f);
  EXPECT_EQ(scene->DrawSortedTriangles(device), 6);
  EXPECT_TRUE(RgbNear(Pixel(4, 8), 0xFFFFFFFF));
  EXPECT_TRUE(RgbNear(Pixel(8, 8), 0xFF0000FF));
  EXPECT_TRUE(RgbNear(Pixel(12, 8), 0xFFFFFFFF));
}

}  // namespace
