// The water on the off-screen device: the plain and the bump-mapped passes on real pixels, the
// foam, the off-screen images frame by frame and what they show, the tiles drawn, the bump
// frames made from their files, god rays, and the water through a lost device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../core/SceneObjectTestUtil.h"
#include "../render/RenderTestUtil.h"
#include "SkyPasses.h"
#include "core/CLevel.h"
#include "core/StreamFile.h"
#include "effects/MakeDuDvFromHeightMap.h"
#include "effects/qorWater.h"
#include "effects/tlSkyDome.h"
#include "platform/crt/Rand.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3dx/D3DXTexture.h"
#include "render/MaterialParams.h"
#include "script/CScriptSystem.h"

namespace {

constexpr UINT kSize = 64;

WaterParams calm() {
  WaterParams params;
  params.log2Size = 3;  // 8 x 8 cells of 2400 units
  params.amplitude = 0.0f;
  return params;
}

int Red(D3DCOLOR c) { return (c >> 16) & 0xFF; }
int Green(D3DCOLOR c) { return (c >> 8) & 0xFF; }
int Blue(D3DCOLOR c) { return c & 0xFF; }

// A wall across the view above the water, drawn only in the mirrored images.
class MirroredWall : public RecordingObject {
 public:
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override {
    if (!scene->IsMirroredPass()) return 0;
    struct Vertex {
      float x, y, z;
      D3DCOLOR colour;
    } quad[4] = {{-5000, 20, 800, 0xFFFF0000}, {5000, 20, 800, 0xFFFF0000}, {5000, 600, 800, 0xFFFF0000},
                 {-5000, 600, 800, 0xFFFF0000}};
    scene->ApplyTransforms(device);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex));
    return 2;
  }
};

// Notes the pass flags of every render outside the normal pass.
class PassRecorder : public RecordingObject {
 public:
  int32_t Render(IDirect3DDevice8*, qorScene* scene) override {
    // A static object of the level is drawn twice when both lists are drawn.
    char pass = scene->IsRefractionPass() ? 'R' : scene->IsReflectionPass() ? 'S' : scene->IsMirroredPass() ? 'M' : 0;
    if (pass && (passes.empty() || passes.back() != pass)) passes += pass;
    return 0;
  }
  std::string passes;
};

class WaterRender : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    FileArchivesReset();
    MakeScene();
  }
  void TearDown() override {
    if (scene && scene->GetDevice()) {
      scene->GetDevice()->SetStreamSource(0, nullptr, 0);
      for (DWORD stage = 0; stage < 4; ++stage) scene->GetDevice()->SetTexture(stage, nullptr);
    }
    SceneTest::TearDown();
    FileArchivesReset();
  }

  // The level "sea" with its device objects, the camera at the eye, and a calm sea.
  void MakeSea(const Vec3& eye, const Vec3& target, const WaterParams& params = calm()) {
    ASSERT_TRUE(scene->LoadEmptyLevel("sea"));
    ASSERT_TRUE(scene->SwitchLevel("sea"));
    for (CSceneObject* object : objects) scene->AddObjectToLevel(object, scene->GetLevel(), true);
    scene->GetLevel()->ProcessPendingObjects(scene.get());
    MakeDevice(kSize, kSize);
    device = scene->GetDevice();
    scene->SetFOVAndClipPlanes(60, 1, 100000);
    scene->LookAt(eye, target, 0);
    water = scene->GetLevelWater();
    water->Init(scene.get(), params);
    water->SetRenderable(true);
  }
  void SetSun(const Vec3& direction) {
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {1, 1, 1, 1};
    sun.Direction = {direction.x, direction.y, direction.z};
    device->SetLight(0, &sun);
    device->LightEnable(0, TRUE);
  }
  // The water's own material: diffuse and ambient as given, no highlight.
  void SetWaterMaterial(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient) {
    MaterialParams* water1 = scene->GetOrCreateMaterial("water1");
    water1->material.Diffuse = diffuse;
    water1->material.Ambient = ambient;
    water1->material.Specular = {0, 0, 0, 0};
  }
  void Clear() { device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0); }
  D3DCOLOR Pixel(UINT x, UINT y) { return BackBuffer()[y * kSize + x]; }
  D3DCOLOR Centre() { return Pixel(kSize / 2, kSize / 2); }
  int32_t StripPrimitives() const {
    int32_t count = 0;
    for (const WaterStrip& strip : water->GetStrips()) count += static_cast<int32_t>(strip.primitiveCount);
    return count;
  }
  void Lua(const std::string& text) { scene->GetConsole()->Execute(text.c_str(), true, scene.get()); }
  // The sky on from the first device, its clock standing at `hours`; WaitForSky hands its first
  // pass over.
  void MakeSky(float hours) {
    scene->SetSetting("TimeSpeed", "0");
    scene->EnableSkyDome(true);
    scene->GetSkyDome()->SetTime(hours);
  }
  bool WaitForSky() { return WaitForSkyPasses(*scene, 1); }

  std::vector<CSceneObject*> objects;  // put into the level before its device objects
  IDirect3DDevice8* device = nullptr;
  qorWater* water = nullptr;
};

TEST_F(WaterRender, ThePlainPassLightsTheOceanTextureWithTheWatersMaterial) {
  scene->SetSetting("EMBM", "false");
  WriteFile("Textures/water/ocean.tga", Tga(4, 4, 0xFFFFFFFF));
  MakeSea(Vec3(0, 1000, -1), Vec3(0, 0, 0));
  SetWaterMaterial({0.2f, 0.4f, 0.8f, 1}, {0, 0, 0, 0});
  scene->EnableSkyDome(true);  // the water then lights itself with the sun and its material
  SetSun(Vec3(0, -1, 0));
  Clear();
  EXPECT_EQ(water->Render(device, scene.get()), StripPrimitives()) << "one tile; no foam yet, so no foam pass";
  EXPECT_TRUE(RgbNear(Centre(), 0x3366CC)) << std::hex << Centre();
  SetSun(Vec3(0, -0.5f, 0.8660254f));  // 60 degrees off the normal: half the light
  Clear();
  water->Render(device, scene.get());
  EXPECT_TRUE(RgbNear(Centre(), 0x1A3366)) << std::hex << Centre();
  EXPECT_FALSE(water->IsUnderWater());
  // The highlight is the water's own: what draws after it is lit as before.
  DWORD specular = TRUE;
  device->GetRenderState(D3DRS_SPECULARENABLE, &specular);
  EXPECT_EQ(specular, static_cast<DWORD>(FALSE));
}

TEST_F(WaterRender, FoamIsLaidOverTheWaterWhereItGathered) {
  scene->SetSetting("EMBM", "false");
  WriteFile("Textures/water/ocean.tga", Tga(4, 4, 0xFF2040A0));
  WriteFile("Textures/water/foam.tga", Tga(4, 4, 0xFFFFFFFF));
  MakeSea(Vec3(0, 1000, -1), Vec3(0, 0, 0));
  SetWaterMaterial({1, 1, 1, 1}, {0, 0, 0, 0});
  scene->EnableSkyDome(true);
  SetSun(Vec3(0, -1, 0));
  Clear();
  water->Render(device, scene.get());
  EXPECT_TRUE(RgbNear(Centre(), 0x2040A0)) << std::hex << Centre();
  Lua("FOAM_NORMALY = 2 FOAM_WHIP = 100");
  water->Render(device, scene.get());  // gathers it
  Clear();
  water->Render(device, scene.get());  // shows it
  EXPECT_TRUE(RgbNear(Centre(), 0xFFFFFF)) << std::hex << Centre();
}

TEST_F(WaterRender, TheTilesInViewAreDrawnInEachPassAndUnderWaterOnlyOneInTheMiddlePass) {
  MakeSea(Vec3(0, 1000, -1), Vec3(0, 0, 0));
  const int32_t tile = StripPrimitives(), ring = 8;
  // The sky's pass is left out while its image and its fog are black, the foam pass while no
  // vertex has foam: neither would change a pixel.
  const struct {
    const char* name;
    Vec3 eye, target;
    bool embm;
    int32_t primitives;
  } kViews[] = {
      {"looking down", Vec3(0, 1000, -1), Vec3(0, 0, 0), true, 2 * ring + 2 * tile},
      // Along +x the camera's tile and the three ahead are in view; the plain pass has no ring.
      {"along the sea", Vec3(0, 10, 0), Vec3(1, 10, 0), true, 2 * ring + 4 * 2 * tile},
      {"along the sea, plain", Vec3(0, 10, 0), Vec3(1, 10, 0), false, 4 * tile},
      {"under water", Vec3(0, -1000, -1), Vec3(0, 0, 0), true, tile},
      {"under water, plain", Vec3(0, -1000, -1), Vec3(0, 0, 0), false, tile},
  };
  for (const auto& view : kViews) {
    SCOPED_TRACE(view.name);
    scene->SetSetting("EMBM", view.embm ? "true" : "false");
    scene->LookAt(view.eye, view.target, 0);
    EXPECT_EQ(water->Render(device, scene.get()), view.primitives);
    EXPECT_EQ(water->IsUnderWater(), view.eye.y < 0);
  }
  // A fog that the sky's pass adds, and foam.
  scene->SetSetting("EMBM", "true");
  scene->LookAt(Vec3(0, 1000, -1), Vec3(0, 0, 0), 0);
  scene->GetFog().red = 1.0f;
  Lua("FFR = 1 FOAM_NORMALY = 2 FOAM_WHIP = 100");
  water->Render(device, scene.get());  // gathers the foam
  EXPECT_EQ(water->Render(device, scene.get()), 3 * ring + 3 * tile + tile);
  water->SetRenderable(false);
  water->Render(device, scene.get());
  EXPECT_FALSE(water->IsUnderWater()) << "a hidden sea has no under";
}

TEST_F(WaterRender, WithABlackSkyImageTheSkysPassLeavesOutWhatIsNearerThanTheFogStarts) {
  // Ground mode's sky image is its black clear: there the sky's pass adds only its fog.
  WaterParams params = calm();
  params.log2Size = 5;  // strips long enough to be drawn in pieces
  MakeSea(Vec3(0, 1000, -1), Vec3(0, 0, 0), params);
  scene->SetSetting("EMBM", "true");
  scene->GetFog().red = 1.0f;
  Lua("FFR = 1");
  const int32_t tile = StripPrimitives(), ring = 8, bumpTiles = 2 * tile;
  float half = (water->GetSize() - 1) * water->GetCellSize() / 2;
  float reach = half + 2 * water->GetCellSize();  // the mesh lies within a cell or two of the camera's square
  float nearest = 1000.0f, farthest = std::sqrt(1000.0f * 1000.0f + 2 * reach * reach);
  // Beyond the columns near the camera's, nearer than those at the tile's sides.
  float middle = std::sqrt(1000.0f * 1000.0f + reach * reach + 0.25f * half * half);
  const struct {
    const char* name;
    DWORD table, vertex;
    float start, end;
    int32_t lowest, highest;  // the sky pass's tile primitives
  } kCases[] = {
      {"linear fog beyond the whole tile", D3DFOG_LINEAR, D3DFOG_NONE, farthest, 2 * farthest, 0, 0},
      {"linear vertex fog beyond it", D3DFOG_NONE, D3DFOG_LINEAR, farthest, 2 * farthest, 0, 0},
      {"an end nearer than the start", D3DFOG_LINEAR, D3DFOG_NONE, farthest, 0.5f * nearest, tile, tile},
      {"linear fog from in front of it", D3DFOG_LINEAR, D3DFOG_NONE, 0.5f * nearest, farthest, tile, tile},
      {"linear fog from its middle", D3DFOG_LINEAR, D3DFOG_NONE, middle, 2 * farthest, 1, tile - 1},
      {"exponential fog", D3DFOG_EXP, D3DFOG_NONE, farthest, 2 * farthest, tile, tile},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    device->SetRenderState(D3DRS_FOGTABLEMODE, c.table);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertex);
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(c.start));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(c.end));
    int32_t sky = water->Render(device, scene.get()) - 3 * ring - bumpTiles;
    EXPECT_GE(sky, c.lowest);
    EXPECT_LE(sky, c.highest);
  }
}

// Two frames fill the images: the full reflection, then the refraction and the sky.
void renderFrames(qorScene& scene, int frames) {
  for (int frame = 0; frame < frames; ++frame) scene.RenderFrame();
}

TEST_F(WaterRender, TheOffScreenImagesAlternateFrameByFrame) {
  scene->SetSetting("WaterReflectCity", "true");
  auto* recorder = new PassRecorder;
  objects.push_back(recorder);
  MakeSea(Vec3(0, 1000, -1), Vec3(0, 0, 0));
  scene->GetLevel()->AddStaticObject(recorder);
  const struct {
    const char* waterRefl;
    Vec3 eye;
    const char* passes;  // per frame: M mirrored, R refraction
  } kCases[] = {
      {"true", Vec3(0, 1000, -1), "|M|R|M|R"},
      {"false", Vec3(0, 1000, -1), "|M||M|"},
      {"true", Vec3(0, -1000, -1), "||||"},  // under water: none
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.waterRefl) + (c.eye.y < 0 ? " under water" : ""));
    scene->SetSetting("WaterRefl", c.waterRefl);
    scene->LookAt(c.eye, Vec3(0, 0, 0), 0);
    ASSERT_TRUE(scene->CreateDeviceObjectsAll());  // the phase starts again
    scene->SetWaterSeen(false);
    scene->RenderFrame();  // the first frame shows the water and asks for the images
    std::string seen;
    for (int frame = 0; frame < 4; ++frame) {
      recorder->passes.clear();
      scene->RenderFrame();
      seen += "|" + recorder->passes;
    }
    EXPECT_EQ(seen, c.passes);
  }
}

TEST_F(WaterRender, TheThreePassesShowRefractionTimesItselfPlusReflectionTimesItself) {
  scene->SetSetting("WaterRefl", "true");
  MakeSea(Vec3(0, 1000, -1), Vec3(0, 0, 0));
  // Lit white whatever the sun does: all ambient.
  SetWaterMaterial({0, 0, 0, 1}, {1, 1, 1, 1});
  scene->EnableSkyDome(true);
  scene->SetBGColor(true, 0xFF804020);
  renderFrames(*scene, 3);
  // Both images hold the background b: pass 1 draws b, pass 2 blends b x b + b x b, the sky
  // reflection adds nothing.
  EXPECT_TRUE(ColourNear(ShownFrame()[32 * kSize + 32] | 0xFF000000, 0xFF802008, 3))
      << std::hex << ShownFrame()[32 * kSize + 32];
}

TEST_F(WaterRender, TheSunsReflectionLightsACalmSeaThroughTheSkysPass) {
  // The water's material is black: the refraction's and the reflection's passes leave the sea
  // black, and the water's fog is black too. Only the sky's pass, which adds the sun of the sky
  // image, can light it.
  scene->SetSetting("WaterRefl", "true");
  MakeSky(19.0f);  // low: its reflection lies in view below the horizon
  MakeSea(Vec3(0, 1000, 0), Vec3(0, 0, 1000));
  ASSERT_TRUE(WaitForSky());
  SetWaterMaterial({0, 0, 0, 1}, {0, 0, 0, 1});
  tlSkyDome* sky = scene->GetSkyDome();
  sky->SetSunSize(100.0f);
  const Vec3 sun = sky->GetSunDirection(), eye(0, 1000, 0);
  scene->LookAt(eye, eye + Vec3(sun.x, -sun.y, sun.z) * 1000.0f, 0);
  renderFrames(*scene, 3);
  scene->RenderFrame();
  const D3DCOLOR sea = ShownFrame()[32 * kSize + 32];
  EXPECT_GT(Red(sea) + Green(sea) + Blue(sea), 150) << std::hex << sea;
}

TEST_F(WaterRender, ASeaSwitchedOffOverTheCameraGivesTheSkyBack) {
  scene->SetSetting("WaterRefl", "true");
  MakeSky(12.0f);
  MakeSea(Vec3(0, -300, 0), Vec3(0, -300, 1000));
  ASSERT_TRUE(WaitForSky());
  scene->SetBGColor(true, 0xFF00FF00);
  const auto sky = [&] {
    scene->RenderFrame();
    return ShownFrame()[2 * kSize + 32] & 0xFFFFFF;  // high in the view: the sea's underside, or the sky
  };
  renderFrames(*scene, 2);
  ASSERT_TRUE(water->IsUnderWater());
  const D3DCOLOR underside = sky();
  Lua("Water('disable')");
  const D3DCOLOR open = sky();
  EXPECT_FALSE(water->IsUnderWater());
  EXPECT_NE(open, 0x00FF00u) << "the background: no sky";
  EXPECT_NE(open, underside);
  // Under a sea shown again, the sky hides as before.
  Lua("Water('enable')");
  renderFrames(*scene, 2);
  EXPECT_TRUE(water->IsUnderWater());
  EXPECT_EQ(sky(), underside);
}

TEST_F(WaterRender, AFoamHandlerMayBuildANewSeaWhileTheSurfaceIsBuilt) {
  // Overturning crests hand foam on within a few frames; the first handler call builds a new
  // sea, of the same size or a larger one, and takes the event.
  WaterParams rough = calm();
  rough.log2Size = 4;
  rough.amplitude = 2.0f;
  rough.choppiness = -400.0f;
  scene->SetSetting("EMBM", "false");
  MakeSea(Vec3(0, 1000, -1), Vec3(0, 0, 0));
  for (int log2Size : {4, 5}) {
    SCOPED_TRACE(log2Size);
    crt::srand(1);
    water->Init(scene.get(), rough);
    Lua("rebuilt = 0 function SpawnFoamBubbles(x, y, z, size) if rebuilt == 0 then rebuilt = 1 Water('init', " +
        std::to_string(log2Size) + ", -400, 2) end return 1 end");
    int32_t drawn = 0;
    for (int frame = 0; frame < 20 && scene->GetScriptSystem()->GetGlobalNumber("rebuilt") == 0; ++frame) {
      scene->Update(scene.get());
      drawn = scene->RenderFrame();
    }
    ASSERT_EQ(scene->GetScriptSystem()->GetGlobalNumber("rebuilt"), 1.0f);
    const size_t vertices = size_t(1) << (2 * log2Size);
    EXPECT_EQ(water->GetPositions().size(), vertices);
    EXPECT_EQ(water->GetFoamTimers().size(), vertices);
    // The new sea is drawn on the frame it was built in and on the next.
    EXPECT_GE(drawn, StripPrimitives());
    EXPECT_GE(scene->RenderFrame(), StripPrimitives());
    Lua("function SpawnFoamBubbles() return 1 end");
  }
}

TEST_F(WaterRender, WithoutReflectionsTheSeaUnderALightSkyShowsTheSkysColourNotBlack) {
  // Ground mode renders only the mirrored image, which holds nothing here: the refraction
  // shows the background b as it would with nothing below the water, so pass 1 draws b and
  // pass 2 leaves b x b. Each pass also fogs 4 % toward the water's black fog: 1000 units
  // into ground mode's fog from 50 to 25000. The background's alpha is 0, as scripts set it.
  MakeSea(Vec3(0, 1000, -1), Vec3(0, 0, 0));
  SetWaterMaterial({0, 0, 0, 1}, {1, 1, 1, 1});
  SetSun(Vec3(0, -1, 0));
  device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  scene->SetBGColor(true, 0x00C8D8EA);
  for (bool sky : {true, false}) {
    SCOPED_TRACE(sky ? "the sky's sun" : "no sky, a black material left by the last draw");
    scene->EnableSkyDome(sky);
    D3DMATERIAL8 black{};
    device->SetMaterial(&black);
    renderFrames(*scene, 3);
    for (int frame = 0; frame < 2; ++frame) {  // one renders the images, the other does not
      scene->RenderFrame();
      D3DCOLOR sea = ShownFrame()[32 * kSize + 32];
      EXPECT_TRUE(ColourNear(sea | 0xFF000000, 0xFF91A9C7, 3)) << std::hex << sea;
    }
  }
}

TEST_F(WaterRender, TheReflectionShowsWhatStandsAboveTheWater) {
  // The mirrored images hold the level's objects only with both settings on.
  scene->SetSetting("WaterRefl", "true");
  scene->SetSetting("WaterReflectCity", "true");
  auto* wall = new MirroredWall;
  objects.push_back(wall);
  MakeSea(Vec3(0, 300, -600), Vec3(0, 0, 300));
  SetWaterMaterial({0, 0, 0, 1}, {1, 1, 1, 1});
  scene->EnableSkyDome(true);
  auto redOfTheWater = [&] {
    renderFrames(*scene, 3);
    std::vector<D3DCOLOR> frame = ShownFrame();
    int red = 0;
    for (UINT y = kSize / 2; y < kSize; ++y)
      for (UINT x = 0; x < kSize; ++x) red = std::max(red, Red(frame[y * kSize + x]) - Green(frame[y * kSize + x]));
    return red;
  };
  EXPECT_GT(redOfTheWater(), 200);
  wall->SetRenderable(false);
  EXPECT_LT(redOfTheWater(), 10);
}

TEST_F(WaterRender, ALostDeviceTakesTheWatersObjectsAndTheResetBringsThemBack) {
  scene->SetSetting("WaterRefl", "true");
  scene->SetSetting("WaterReflectCity", "true");
  objects.push_back(new MirroredWall);
  MakeSea(Vec3(0, 300, -600), Vec3(0, 0, 300));
  SetWaterMaterial({0, 0, 0, 1}, {1, 1, 1, 1});
  scene->EnableSkyDome(true);
  // Enabled now, the sky makes its dome at the reset and would draw only after it.
  scene->GetSkyDome()->SetRenderable(false);
  renderFrames(*scene, 3);
  int32_t drawn = scene->RenderFrame();
  std::vector<D3DCOLOR> before = ShownFrame();
  d3d8::MakeDeviceLost(device);
  EXPECT_EQ(scene->RenderFrame(), 0);
  EXPECT_EQ(scene->RenderFrame(), 0);  // reset
  EXPECT_EQ(Count("Failed to reset"), 0) << "the water kept nothing of the default pool";
  renderFrames(*scene, 3);
  EXPECT_EQ(scene->RenderFrame(), drawn);
  std::vector<D3DCOLOR> after = ShownFrame();
  for (size_t i = 0; i < before.size(); i += 7) ASSERT_TRUE(ColourNear(after[i], before[i], 2)) << i;
}

TEST_F(WaterRender, GodRaysLightTheDarkUnderWaterOnlyWhenTheSettingIsANumberAboveZero) {
  for (int frame = 0; frame < 32; ++frame) {
    char name[48];
    std::snprintf(name, sizeof name, "textures/caustlow/caust%02d.tga", frame);
    WriteFile(name, Tga(4, 4, 0xFFFFFFFF));
  }
  MakeSea(Vec3(0, -300, -100), Vec3(0, -300, 1000));
  SetSun(Vec3(0, -1, 0));
  auto brightest = [&](const char* godRays) {
    scene->SetSetting("GodRays", godRays);
    water->Render(device, scene.get());
    Clear();
    SetSun(Vec3(0, -1, 0));
    EXPECT_EQ(water->RenderGodRays(device, scene.get()), 0);
    int brightest = 0;
    for (D3DCOLOR c : BackBuffer()) brightest = std::max({brightest, Red(c), Green(c), Blue(c)});
    return brightest;
  };
  EXPECT_GT(brightest("1"), 20);
  EXPECT_GT(brightest("3"), 20);
  EXPECT_EQ(brightest("0"), 0);
  EXPECT_EQ(brightest("false"), 0);
  EXPECT_EQ(brightest(""), 0);
  scene->LookAt(Vec3(0, 300, -100), Vec3(0, 300, 1000), 0);
  EXPECT_EQ(brightest("1"), 0) << "above the water";
}

TEST_F(WaterRender, SlopesOfAHeightMapWrapAtTheEdgesInEightBits) {
  MakeSea(Vec3(0, 1000, -1), Vec3(0, 0, 0));
  // Heights 0, 80, 160, 240 across, 0, 10, 20, 30 down, in the first byte of each texel.
  IDirect3DTexture8* heights = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &heights), D3D_OK);
  D3DLOCKED_RECT locked;
  heights->LockRect(0, &locked, nullptr, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = 0xFF000000 | (80 * x + 10 * y);
  heights->UnlockRect(0);
  IDirect3DTexture8* dudv = MakeDuDvFromHeightMap(device, heights);
  heights->Release();
  ASSERT_NE(dudv, nullptr);
  D3DSURFACE_DESC desc{};
  dudv->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_V8U8);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  dudv->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
  // du = left - right, dv = above - below: 240 - 80 at the left edge wraps past 127 to -96.
  const int8_t du[4] = {-96, 96, 96, -96}, dv[4] = {20, -20, -20, 20};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const auto* texel = static_cast<const int8_t*>(locked.pBits) + y * locked.Pitch + 2 * x;
      EXPECT_EQ(texel[0], du[x]) << x << "," << y;
      EXPECT_EQ(texel[1], dv[y]) << x << "," << y;
    }
  dudv->UnlockRect(0);
  dudv->Release();
  EXPECT_EQ(MakeDuDvFromHeightMap(device, nullptr), nullptr);
}

// A grey picture, top row first, as a 32-bit TGA.
std::string greyTga(int size, const std::function<int(int x, int y)>& height) {
  std::string file(18, '\0');
  file[2] = 2;
  file[12] = char(size), file[14] = char(size);
  file[16] = 32, file[17] = 0x28;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      char grey = char(height(x, y));
      file += std::string{grey, grey, grey, char(0xFF)};
    }
  return file;
}

TEST_F(WaterRender, TheBumpFramesAreTheSlopesOfTheirFilesAndAMissingOneIsLeftOut) {
  auto height = [](int frame) { return [frame](int x, int y) { return (x * (frame + 1) * 9 + y * y * 5) & 0xFF; }; };
  for (int frame = 0; frame < qorWater::kBumpFrames; ++frame) {
    if (frame == 5) continue;
    char name[48];
    std::snprintf(name, sizeof name, "bumpmap/bumpmap%02d_bump.tga", frame);
    WriteFile(name, greyTga(8, height(frame)));
  }
  MakeSea(Vec3(0, 1000, -1), Vec3(0, 0, 0));
  EXPECT_EQ(water->GetBumpFrame(5), nullptr);
  EXPECT_NE(scene->GetSetting("EMBM"), "false");
  for (int frame : {0, 4, 6, 25}) {
    SCOPED_TRACE(frame);
    IDirect3DTexture8* dudv = water->GetBumpFrame(frame);
    ASSERT_NE(dudv, nullptr);
    auto h = height(frame);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(dudv->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const auto* texel = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + 2 * x;
        ASSERT_EQ(texel[0], uint8_t(h((x + 7) % 8, y) - h((x + 1) % 8, y))) << x << "," << y;
        ASSERT_EQ(texel[1], uint8_t(h(x, (y + 7) % 8) - h(x, (y + 1) % 8))) << x << "," << y;
      }
    dudv->UnlockRect(0);
  }
}

}  // namespace
