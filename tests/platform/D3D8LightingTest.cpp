// Fixed-function lighting and fog on real pixels: a lit sphere seen head-on.
#include <cmath>
#include <cstring>

#include "D3D8Fixture.h"

namespace {

struct LitVertex {
  float x, y, z, nx, ny, nz;
};

class D3D8Lighting : public D3D8Fixture {
 protected:
  void SetUp() override {
    D3D8Fixture::SetUp();
    // Camera at the origin looking down +z, 90 degrees, the sphere of radius 1 at z = 3.
    D3DMATRIX projection{};
    projection._11 = projection._22 = 1.0f;
    projection._33 = 100.0f / 99.0f;
    projection._34 = 1.0f;
    projection._43 = -100.0f / 99.0f;
    device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DMATRIX world = {};
    world._11 = world._22 = world._33 = world._44 = 1.0f;
    world._43 = 3.0f;
    device->SetTransform(D3DTS_WORLD, &world);
    BuildSphere(16, 16);
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }
  void BuildSphere(int slices, int stacks) {
    auto point = [](float theta, float phi) {
      float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
      return LitVertex{x, y, z, x, y, z};
    };
    const float pi = 3.14159265f;
    for (int i = 0; i < stacks; ++i)
      for (int j = 0; j < slices; ++j) {
        float t0 = pi * i / stacks, t1 = pi * (i + 1) / stacks;
        float p0 = 2 * pi * j / slices, p1 = 2 * pi * (j + 1) / slices;
        LitVertex a = point(t0, p0), b = point(t0, p1), c = point(t1, p1), d = point(t1, p0);
        sphere.insert(sphere.end(), {a, b, c, a, c, d});
      }
  }
  void DrawSphere() {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(sphere.size() / 3), sphere.data(),
                                      sizeof(LitVertex)),
              D3D_OK);
  }
  int Red(UINT x, UINT y) { return int((Pixel(x, y) >> 16) & 255); }
  std::vector<LitVertex> sphere;
};

TEST_F(D3D8Lighting, DirectionalLightFromTheCamera) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  DrawSphere();
  // Facing the light: ambient 0x20 plus half the diffuse; the rim gets less.
  EXPECT_NEAR(Red(8, 8), 0x20 + 128, 4);
  EXPECT_LT(Red(8, 3), Red(8, 8) - 10);
  EXPECT_EQ(Red(0, 0), 0);  // background
  device->LightEnable(0, FALSE);
  DrawSphere();
  EXPECT_NEAR(Red(8, 8), 0x20, 2);  // ambient only
}

TEST_F(D3D8Lighting, PointLightAtAndBeyondItsRange) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Position = {0.0f, 0.0f, 0.0f};  // at the camera, 2 units from the nearest point
  light.Attenuation0 = 1.0f;
  device->SetLight(1, &light);
  device->LightEnable(1, TRUE);
  struct Case {
    float range;
    int expectedRed;
  };
  const Case cases[] = {{2.5f, 0xFF}, {1.9f, 0x20}};
  for (const Case& c : cases) {
    light.Range = c.range;
    device->SetLight(1, &light);
    DrawSphere();
    EXPECT_NEAR(Red(8, 8), c.expectedRed, 3) << c.range;
  }
  // Attenuation 1 / (0 + 0.5 d): at d = 2 the light counts once.
  light.Range = 10.0f;
  light.Attenuation0 = 0.0f;
  light.Attenuation1 = 0.5f;
  light.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
  device->SetLight(1, &light);
  DrawSphere();
  EXPECT_NEAR(Red(8, 8), 0x20 + 128, 4);
}

TEST_F(D3D8Lighting, VertexColourAsMaterialSource) {
  struct V {
    float x, y, z, nx, ny, nz;
    D3DCOLOR diffuse;
  } quad[4] = {{-2, 2, 2, 0, 0, -1, 0xFF00FF00}, {2, 2, 2, 0, 0, -1, 0xFF00FF00},
               {2, -2, 2, 0, 0, -1, 0xFF00FF00}, {-2, -2, 2, 0, 0, -1, 0xFF00FF00}};
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  device->SetTransform(D3DTS_WORLD, &identity);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0);
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
  struct Case {
    DWORD source;
    D3DCOLOR expected;
  };
  for (const Case& c : {Case{D3DMCS_COLOR1, 0xFF00FF00}, Case{D3DMCS_MATERIAL, 0xFFFFFFFF}}) {
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.source);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(V));
    EXPECT_TRUE(ColourNear(Pixel(8, 8), c.expected, 2)) << c.source;
  }
}

TEST_F(D3D8Lighting, LinearFogAtStartMiddleAndEnd) {
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
  float start = 10.0f, end = 30.0f;
  DWORD startBits, endBits;
  std::memcpy(&startBits, &start, 4);
  std::memcpy(&endBits, &end, 4);
  device->SetRenderState(D3DRS_FOGSTART, startBits);
  device->SetRenderState(D3DRS_FOGEND, endBits);
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  struct Case {
    float depth;
    D3DCOLOR expected;  // white fogged towards blue
  };
  const Case cases[] = {{10.0f, 0xFFFFFFFF}, {20.0f, 0xFF8080FF}, {30.0f, 0xFF0000FF},
                        {5.0f, 0xFFFFFFFF},  {40.0f, 0xFF0000FF}};
  for (const Case& c : cases) {
    float d = c.depth;
    struct V {
      float x, y, z;
      D3DCOLOR colour;
    } quad[4] = {{-d, d, d, 0xFFFFFFFF}, {d, d, d, 0xFFFFFFFF}, {d, -d, d, 0xFFFFFFFF},
                 {-d, -d, d, 0xFFFFFFFF}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(V));
    EXPECT_TRUE(ColourNear(Pixel(8, 8), c.expected, 3)) << c.depth;
  }
}

}  // namespace
