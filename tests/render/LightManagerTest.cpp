/*
 * Queues point lights with the scene's light manager, lets ApplyLights write them to a Direct3D 8
 * device and reads the device's light slots back. LightManagerTest holds the scene, the camera and
 * the slot readers; LightPixelTest adds lit patches whose pixels show which lights arrived. The
 * order is queue, apply, then inspect or draw. ApplyLights empties the queue, so a second call
 * without new lights turns the slots off. A separate test runs the manager's allocation counter,
 * which hands indices to objects until it is closed.
 */
#include "render/CLightManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../core/SceneTestUtil.h"
#include "../platform/D3D8Fixture.h"
#include "ScreenPoint.h"

namespace {

// A scene with a device, looking from the origin along +z.
class LightManagerTest : public SceneTest {
 protected:
  static constexpr UINT kWidth = 320, kHeight = 240;

  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    MakeDevice(kWidth, kHeight);
    // The far plane lies well beyond 4000 units, so the distance fade decides about lights near
    // that limit. With the camera at the origin, a light's length is its distance.
    scene->SetFOVAndClipPlanes(60.0f, 5.0f, 20000.0f);
    scene->LookAt(Vec3(0, 0, 0), Vec3(0, 0, 1), 0.0f);
    device = scene->GetDevice();
    lights = scene->GetLightManager();
    ASSERT_NE(lights, nullptr);
  }

  // The last two arguments become Attenuation0 and Attenuation1, so 1 and 0 give a light that does
  // not weaken inside its range.
  void Queue(const Vec3& p, float range = 10.0f) { lights->AddLight(p, range, 255, 128, 64, 1, 0); }

  // The slots 1 to 7 that are on.
  std::vector<DWORD> Enabled() {
    std::vector<DWORD> on;
    for (DWORD slot = 1; slot < 8; ++slot) {
      BOOL enabled = FALSE;
      if (SUCCEEDED(device->GetLightEnable(slot, &enabled)) && enabled) on.push_back(slot);
    }
    return on;
  }
  D3DLIGHT8 Light(DWORD slot) {
    D3DLIGHT8 light{};
    EXPECT_EQ(device->GetLight(slot, &light), D3D_OK);
    return light;
  }

  IDirect3DDevice8* device = nullptr;
  CLightManager* lights = nullptr;
};

TEST_F(LightManagerTest, VisibleLightsFillSlotsOneToSevenInQueueOrder) {
  Queue(Vec3(0, 0, -500));  // behind the camera: takes no slot
  // Each light's x is its place in this loop, so the slots tell which lights they hold, and the
  // one with x 7 must be missing.
  for (int i = 0; i < 8; ++i) Queue(Vec3(float(i), 0, 100));
  EXPECT_EQ(lights->ApplyLights(device, scene.get()), 0);
  EXPECT_EQ(Enabled(), (std::vector<DWORD>{1, 2, 3, 4, 5, 6, 7}));
  for (DWORD slot = 1; slot < 8; ++slot) EXPECT_EQ(Light(slot).Position.x, float(slot - 1));
  D3DLIGHT8 eighth;
  EXPECT_EQ(device->GetLight(8, &eighth), D3DERR_INVALIDCALL) << "slot 8 is beyond the device's limit";
  EXPECT_EQ(lights->GetQueuedCount(), 0u);
}

TEST_F(LightManagerTest, PointLightRecordFadesWithDistance) {
  lights->AddLight(Vec3(0, 0, 3999), 50, 255, 255, 51, 0.5f, 0.25f);
  lights->ApplyLights(device, scene.get());
  ASSERT_EQ(Enabled(), (std::vector<DWORD>{1}));
  D3DLIGHT8 light = Light(1);
  EXPECT_EQ(light.Type, D3DLIGHT_POINT);
  EXPECT_FLOAT_EQ(light.Range, 50.0f);
  // The fade is 1 - 3999 x 0.00025 = 0.00025. Red 255 counts as 1 and blue 51 as 0.2 before it is
  // applied.
  EXPECT_NEAR(light.Diffuse.r, 0.00025f, 1e-5f);
  EXPECT_NEAR(light.Ambient.b, 0.2f * 0.00025f, 1e-6f);
  EXPECT_EQ(light.Diffuse.a, 0.0f);
  EXPECT_EQ(light.Specular.r, 0.0f);
  EXPECT_EQ(light.Attenuation0, 0.5f);
  EXPECT_EQ(light.Attenuation1, 0.25f);
  EXPECT_EQ(light.Attenuation2, 0.0f);

  // One unit past 4000 the fade would be below zero, so the light takes no slot and the slot used
  // before goes off.
  Queue(Vec3(0, 0, 4001));
  lights->ApplyLights(device, scene.get());
  EXPECT_TRUE(Enabled().empty());
}

TEST_F(LightManagerTest, FewerLightsSwitchTheRestOffAndNothingCarriesOver) {
  for (int i = 0; i < 5; ++i) Queue(Vec3(float(i), 0, 100));
  lights->ApplyLights(device, scene.get());
  EXPECT_EQ(Enabled().size(), 5u);
  Queue(Vec3(10, 0, 100));
  Queue(Vec3(11, 0, 100));
  lights->ApplyLights(device, scene.get());
  EXPECT_EQ(Enabled(), (std::vector<DWORD>{1, 2}));
  EXPECT_EQ(Light(1).Position.x, 10.0f);
  lights->ApplyLights(device, scene.get());
  EXPECT_TRUE(Enabled().empty());
}

TEST_F(LightManagerTest, DisableObjectLightsLeavesTheFirstSlots) {
  for (int i = 0; i < 6; ++i) Queue(Vec3(float(i), 0, 100));
  lights->ApplyLights(device, scene.get());
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  EXPECT_TRUE(lights->DisableObjectLights(device));
  EXPECT_EQ(Enabled(), (std::vector<DWORD>{1, 2}));
  DWORD lighting = TRUE;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, FALSE);
}

TEST_F(LightManagerTest, QueueIsBoundedWithoutARender) {
  // Without ApplyLights nothing drains the queue; additions past kMaxQueuedLights must leave the
  // count unchanged.
  for (int i = 0; i < 1000; ++i) Queue(Vec3(0, 0, 100));
  EXPECT_EQ(lights->GetQueuedCount(), CLightManager::kMaxQueuedLights);
}

TEST_F(LightManagerTest, AllocationLogsAndCloses) {
  struct Case {
    int allocated;
    const char* line;
  };
  for (Case c : {Case{0, "There is no lights were allocated by objects"},
                 Case{1, "There is [1] light were allocated by objects"},
                 Case{3, "There are [3] lights were allocated by objects"}}) {
    // A manager per case starts the count at 0. FinishAllocation closes it, so AllocateLight gives
    // -1 until ReleaseDeviceObjects opens it again from 0.
    CLightManager manager;
    for (int i = 0; i < c.allocated; ++i) EXPECT_EQ(manager.AllocateLight(), i);
    manager.FinishAllocation(scene.get());
    EXPECT_EQ(Log().back(), c.line);
    EXPECT_EQ(manager.AllocateLight(), -1);
    manager.ReleaseDeviceObjects();
    EXPECT_EQ(manager.AllocateLight(), 0);
  }
}

// Nine patches facing the camera at growing distances, each with a light just in front of it;
// a patch is white where its light reaches, and its centre is as bright as the light's fade.
class LightPixelTest : public LightManagerTest {
 protected:
  // The layout must match the D3DFVF_XYZ | D3DFVF_NORMAL format set in PrepareDevice: position
  // first, then normal, without padding.
  struct Vertex {
    Vec3 position, normal;
  };
  struct Patch {
    Vec3 centre, light;
    float range;
  };

  Patch MakePatch(int cell, float distance) {
    Vec3 direction = Vec3(float(cell % 3 - 1) * 0.4f, float(cell / 3 - 1) * 0.3f, 1.0f).Normalized();
    // The size grows with the distance, so the patches look about equally large. At 500 half is
    // 15, the light stands at 470 and its range is 45; a corner is about 36.7 from it, still in
    // reach.
    float half = distance * 0.03f;
    return {direction * distance, direction * (distance - 2 * half), 3 * half};
  }

  void DrawPatch(const Patch& patch) {
    Vec3 n = -patch.centre.Normalized();
    Vec3 u, v;
    Vec3Cross(&u, n, Vec3(0, 1, 0));
    u.Normalize();
    Vec3Cross(&v, n, u);
    float half = patch.range / 3;
    Vec3 corners[4] = {patch.centre + (u + v) * half, patch.centre + (v - u) * half,
                       patch.centre - (u + v) * half, patch.centre + (u - v) * half};
    std::vector<Vertex> fan;
    // Fixed-function lighting works per vertex. The four triangles meet in the centre, so the
    // centre pixel shows a lit vertex and not a mix of the corners.
    for (int i = 0; i < 4; ++i) fan.insert(fan.end(), {{patch.centre, n}, {corners[i], n}, {corners[(i + 1) % 4], n}});
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, fan.data(), sizeof(Vertex));
  }

  POINT Screen(const Vec3& p) { return ScreenPoint(*scene, p, kWidth, kHeight); }

  void PrepareDevice() {
    scene->SetMatrix(qorScene::kMatrixWorld, Matrix4());
    scene->ApplyTransforms(device);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    D3DMATERIAL8 material{};
    material.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
  }
};

TEST_F(LightPixelTest, NineLightsLightTheSevenFirstInReach) {
  const float distance[9] = {500, 900, 1300, 1700, 2100, 2500, 2900, 3300, 4400};
  Patch patches[9];
  for (int i = 0; i < 9; ++i) patches[i] = MakePatch(i, distance[i]);
  // Patch 8's light is beyond 4000 units and takes no slot; patch 4's comes after seven others.
  for (int i : {0, 5, 8, 2, 7, 1, 3, 6, 4}) lights->AddLight(patches[i].light, patches[i].range, 255, 255, 255, 1, 0);
  // Slots go to patches 0, 5, 2, 7, 1, 3 and 6. The light of patch 8 stands at 4400 - 264 = 4136
  // and is passed over, which makes patch 4 the eighth.
  lights->ApplyLights(device, scene.get());
  PrepareDevice();
  for (const Patch& patch : patches) DrawPatch(patch);
  device->EndScene();
  std::vector<D3DCOLOR> pixels = BackBuffer();

  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(testing::Message() << "patch " << i);
    POINT p = Screen(patches[i].centre);
    D3DCOLOR seen = pixels[p.y * kWidth + p.x];
    bool lit = i != 4 && i != 8;
    // The light stands on the centre's normal and does not weaken inside its range, so the fade
    // alone sets the grey: patch 0's light at 470 gives 255 x 0.8825 = 225.
    int grey = lit ? int(255 * (1 - patches[i].light.Length() * 0.00025f)) : 0;
    EXPECT_TRUE(ColourNear(seen, 0xFF000000 | grey * 0x010101, 8));
  }
}

}  // namespace
