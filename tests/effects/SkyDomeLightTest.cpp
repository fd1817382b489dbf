#include <gtest/gtest.h>

#include "../core/SceneTestUtil.h"
#include "core/CConsole.h"
#include "effects/tlSkyDome.h"

namespace {

using SkyDomeSun = SceneTest;

D3DCOLORVALUE sunDiffuse(IDirect3DDevice8* device) {
  D3DLIGHT8 light{};
  device->GetLight(0, &light);
  return light.Diffuse;
}

TEST_F(SkyDomeSun, TheLevelScriptTintsTheSunAndThePassesMayRefuseIt) {
  MakeScene();
  MakeDevice(64, 64);
  IDirect3DDevice8* device = scene->GetDevice();
  tlSkyDome* sky = scene->GetSkyDome();
  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, false), 0);  // no level
  ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
  ASSERT_TRUE(scene->SwitchLevel("arena"));

  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, false), 1);
  EXPECT_FLOAT_EQ(sunDiffuse(device).g, 1.0f);  // untinted without a filter
  scene->GetConsole()->Execute("function _arena_FilterLight(under, r, g, b) return under, g * 0.5, b * 0.25 end", true,
                               scene.get());
  for (bool underWater : {false, true}) {
    EXPECT_EQ(sky->ApplySunLight(scene.get(), device, underWater), 1);
    D3DCOLORVALUE diffuse = sunDiffuse(device);
    EXPECT_FLOAT_EQ(diffuse.r, underWater ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(diffuse.b, 0.25f);
  }

  scene->SetRefractionPass(true);
  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, false), 0);
  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, true), 1);
  scene->SetRefractionPass(false);
  scene->SetMirroredPass(true);
  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, true), 0);
  EXPECT_EQ(sky->ApplySunLight(scene.get(), device, false), 1);
  scene->SetMirroredPass(false);
}

}  // namespace
