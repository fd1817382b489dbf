// Models drawn by their template objects on the headless device: culling, level of detail, the
// hierarchy and the passes, judged by the pixels they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ModelDrawFixture.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "script/CScriptSystem.h"
#include "core/CFrustum.h"
#include "core/CLevel.h"
#include "core/HitInfo.h"
#include "core/CTemplateObject.h"
#include "physics/CCharacter.h"
#include "render/CMaterial.h"
#include "render/MaterialParams.h"

namespace {

TEST_F(ModelDraw, AnObjectDrawsItsModelWhereItStands) {
  CTemplateObject* object = Object(Template("models\\square", Square(10)), Vec3(-25, 0, 0));
  EXPECT_EQ(object->Render(device, scene.get()), 2);
  EXPECT_TRUE(object->GetVisible());
  std::vector<D3DCOLOR> pixels = BackBuffer();
  EXPECT_TRUE(ColourNear(AtWorld(pixels, -25, 0), 0xFFFFFFFF, 2));
  EXPECT_TRUE(ColourNear(AtWorld(pixels, -25, 8), 0xFFFFFFFF, 2));
  EXPECT_FALSE(Drawn(AtWorld(pixels, 0, 0)));
  EXPECT_FALSE(Drawn(AtWorld(pixels, -25, 15)));
  EXPECT_EQ(scene->GetShadowReceiverCount(), 1u);
}

TEST_F(ModelDraw, AUniformScaleDrawsTheModelLargerAndLeavesItsMatricesAsTheyAre) {
  CTemplateObject* object = Object(Template("models\\square", Square(2)), Vec3(-25, 0, 0));
  object->SetUniformScale(5);
  EXPECT_EQ(object->Render(device, scene.get()), 2);
  std::vector<D3DCOLOR> pixels = BackBuffer();
  EXPECT_TRUE(ColourNear(AtWorld(pixels, -25, 8), 0xFFFFFFFF, 2));
  EXPECT_TRUE(ColourNear(AtWorld(pixels, -33, -8), 0xFFFFFFFF, 2));
  EXPECT_FALSE(Drawn(AtWorld(pixels, -25, 15)));
  EXPECT_NEAR(object->GetSphereRadius(), 5 * object->GetTemplate()->GetRadius(), 1e-4f);
  EXPECT_EQ(object->GetWorldMatrix().GetScale(), Vec3(1, 1, 1));
  EXPECT_EQ(object->GetWorldMatrix().GetTranslation(), Vec3(-25, 0, 0));
  // The segment test meets the model as drawn.
  HitInfo hit;
  ASSERT_TRUE(object->IntersectLine(hit, Vec3(-17, 8, -10), Vec3(-17, 8, 10)));
  EXPECT_NEAR(hit.point.z, 0.0f, 1e-4f);
}

TEST_F(ModelDraw, ThePhysicsObjectsOfTheModelFactoryDrawTheirModels) {
  for (const char* model : {"box", "models\\blackguy_with_bat", "models\\jeep"}) {
    SCOPED_TRACE(model);
    std::unique_ptr<CSceneObject> made(scene->CreateObjectByModel(model));
    ASSERT_NE(made, nullptr);
    CTemplateObject* object = made->AsTemplateObject();
    ASSERT_NE(object, nullptr);
    object->SetTemplate(Template(model, Square(10)));
    object->SetLocalMatrix(Matrix4().Translation(20, 0, 0));
    // A character stands its feet below its body's centre, where its pose puts the model.
    if (CCharacter* character = made->AsCharacter()) {
      character->SetLocalMatrix(Matrix4().Translation(20, character->verticalOffset, 0));
      character->UpdatePose();
    }
    ASSERT_TRUE(object->CreateDeviceObjects(device, scene.get()));
    Clear();
    EXPECT_EQ(object->Render(device, scene.get()), 2);
    std::vector<D3DCOLOR> pixels = BackBuffer();
    EXPECT_TRUE(ColourNear(AtWorld(pixels, 20, 0), 0xFFFFFFFF, 2));
    EXPECT_FALSE(Drawn(AtWorld(pixels, -20, 0)));
  }
}

TEST_F(ModelDraw, AChildIsDrawnWhereItsParentTakesIt) {
  CPMTemplate* square = Template("models\\square", Square(5));
  CTemplateObject* parent = Object(square, Vec3(-30, 0, 0));
  CTemplateObject* child = Object(square);
  ASSERT_TRUE(child->SetParent(parent));
  child->SetLocalMatrix(Matrix4().Translation(0, 25, 0));
  parent->SetLocalMatrix(Matrix4().Translation(30, 0, 0));
  parent->Render(device, scene.get());
  EXPECT_EQ(child->Render(device, scene.get()), 2);
  // Its sphere follows it too, for the shadows and projectors that test it.
  EXPECT_EQ(child->GetSphereCentre(), Vec3(30, 25, 0));
  std::vector<D3DCOLOR> pixels = BackBuffer();
  EXPECT_TRUE(Drawn(AtWorld(pixels, 30, 25)));
  EXPECT_FALSE(Drawn(AtWorld(pixels, 0, 25)));
  EXPECT_FALSE(Drawn(AtWorld(pixels, -30, 25)));

  // A parent culled in its last draw keeps its children from drawing.
  parent->SetLocalMatrix(Matrix4().Translation(0, 0, -500));
  Clear();
  EXPECT_EQ(parent->Render(device, scene.get()), 0);
  EXPECT_EQ(child->Render(device, scene.get()), 0);
}

TEST_F(ModelDraw, ObjectsBeyondTheirClipDistanceOrOutsideTheViewAreNotDrawn) {
  CPMTemplate* square = Template("models\\square", Square(10));
  const struct {
    const char* what;
    Vec3 at;
    float clipFactor;
    bool clipped;
  } cases[] = {
      {"beyond twenty radii", Vec3(0, 0, 200), 20, true},  // radius 14.1, 300 from the camera
      {"beside the view", Vec3(300, 0, 0), 100, false},
      {"behind the camera", Vec3(0, 0, -200), 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTemplateObject* object = Object(square, c.at);
    object->SetClipFactor(c.clipFactor);
    Clear();
    EXPECT_EQ(object->Render(device, scene.get()), 0);
    EXPECT_FALSE(object->GetVisible());
    EXPECT_EQ(object->IsClipped(), c.clipped);
    for (D3DCOLOR colour : BackBuffer()) ASSERT_FALSE(Drawn(colour));
    // Without its clip distance the far one is drawn.
    if (c.clipped) {
      object->EnableClipDistance(false);
      EXPECT_EQ(object->Render(device, scene.get()), 2);
      EXPECT_TRUE(object->GetVisible());
    }
  }
}

TEST_F(ModelDraw, AtTheWatersClipPlaneTheModelsBoxDecidesWhereItsSphereWouldCross) {
  // The square spans y -10..10; its sphere, radius 14.1, reaches below -12.
  CTemplateObject* object = Object(Template("models\\square", Square(10)), Vec3(-25, 0, 0));
  CFrustum* frustum = scene->GetFrustum();
  const struct {
    const char* what;
    float level;  // the plane keeps what lies below it, as the refraction's does
    int32_t drawn;
  } cases[] = {
      {"the box wholly above the plane, the sphere across it", -12, 0},
      {"the box across the plane", -8, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frustum->SetClipPlane(Vec4(0, -1, 0, c.level));
    EXPECT_EQ(object->Render(device, scene.get()), c.drawn);
    EXPECT_EQ(object->GetVisible(), c.drawn > 0);
  }
  frustum->ClearClipPlane();
  EXPECT_EQ(object->Render(device, scene.get()), 2);
}

// A disc of 64 triangles around vertex 0; ring vertices from 30 on collapse into their
// predecessors, so fewer vertices leave a polygon closed by one chord from the last kept vertex
// to vertex 1.
PMModel Disc(float radius) {
  PMModel model;
  const int ring = 64;
  model.positions.push_back(Vec3());
  for (int i = 0; i < ring; ++i) {
    float angle = 2 * kPi * i / ring;
    model.positions.push_back(Vec3(radius * std::cos(angle), radius * std::sin(angle), 0));
  }
  for (uint16_t i = 0; i <= ring; ++i) model.collapseMap.push_back(i < kPMMinLodVertices ? i : i - 1);
  const float uv[3][2] = {};
  for (uint16_t i = 1; i <= ring; ++i) {
    uint16_t next = i == ring ? 1 : i + 1;
    Vec3 p[3] = {model.positions[0], model.positions[i], model.positions[next]};
    model.triangles.push_back(MakePMTriangle(0, i, next, 0, PMLinearMapping(p, uv)));
  }
  model.materials.push_back(MakePMMaterial("white", false));
  return model;
}

TEST_F(ModelDraw, TheLevelOfDetailDropsTrianglesWithDistance) {
  CPMTemplate* disc = Template("models\\disc", Disc(30));
  disc->SetUseStaticBuffers(false);
  CTemplateObject* object = Object(disc);
  EXPECT_EQ(object->Render(device, scene.get()), 64);
  EXPECT_EQ(object->GetVertexBudget(), 65);
  EXPECT_TRUE(Drawn(AtWorld(BackBuffer(), 0, -24)));

  // Seven times as far: LOD 0.3, 19 vertices, raised to 30; 28 ring triangles and the chord.
  object->SetClipFactor(100);
  object->SetLocalMatrix(Matrix4().Translation(0, 0, 600));
  object->SetLodCountdown(3);
  EXPECT_EQ(object->Render(device, scene.get()), 29);
  EXPECT_EQ(object->GetVertexBudget(), 30);
  EXPECT_NEAR(object->GetLastLOD(), disc->GetRadius() / 700 * 5, 1e-5f);

  // Back at the first distance with the level pushed down: the lower half of the disc is cut
  // off by the chord.
  object->SetLocalMatrix(Matrix4());
  object->SetLODFactor(0.0f);
  Clear();
  EXPECT_EQ(object->Render(device, scene.get()), 29);
  std::vector<D3DCOLOR> pixels = BackBuffer();
  EXPECT_FALSE(Drawn(AtWorld(pixels, 0, -24)));
  EXPECT_TRUE(Drawn(AtWorld(pixels, 0, 24)));
}

TEST_F(ModelDraw, TransparentTrianglesGoToTheSortedPassWithTheirOwnMaterials) {
  PMModel model;
  model.fixedMesh = true;
  AddSquare(model, -30, -5, -20, 5, 0, 0);
  AddSquare(model, -5, -5, 5, 5, 0, 1);
  AddSquare(model, 20, -5, 30, 5, 0, 2);
  model.materials = {MakePMMaterial("white", false), MakePMMaterial("glass", true), MakePMMaterial("ice", true)};
  CPMTemplate* gathered = Template("models\\window", model);
  CTemplateObject* object = Object(gathered);
  scene->ClearSortedTriangles();
  EXPECT_EQ(object->Render(device, scene.get()), 2) << "the transparent ones are not counted";
  const TransparentQueue& sorted = scene->GetSortedTriangles();
  ASSERT_EQ(sorted.GetCount(), 4u);
  EXPECT_EQ(sorted.GetTriangle(0).material, gathered->GetLevelMaterialIndex(1));
  EXPECT_EQ(sorted.GetTriangle(3).material, gathered->GetLevelMaterialIndex(2));
  EXPECT_EQ(sorted.GetVertices(0)[0].position, Vec3(5, 5, 0));  // corner 2 first
  std::vector<D3DCOLOR> pixels = BackBuffer();
  EXPECT_TRUE(Drawn(AtWorld(pixels, -25, 0)));
  EXPECT_FALSE(Drawn(AtWorld(pixels, 0, 0)));

  // Drawn in place when the model keeps its transparent batches apart.
  CPMTemplate* apart = Template("models\\apart", model, true);
  CTemplateObject* other = Object(apart);
  scene->ClearSortedTriangles();
  Clear();
  EXPECT_EQ(other->Render(device, scene.get()), 6);
  EXPECT_EQ(scene->GetSortedTriangles().GetCount(), 0u);
  pixels = BackBuffer();
  EXPECT_TRUE(Drawn(AtWorld(pixels, 0, 0)));
  EXPECT_TRUE(Drawn(AtWorld(pixels, 25, 0)));
  DWORD blending = TRUE, testing = TRUE, cull = 0;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
  device->GetRenderState(D3DRS_ALPHATESTENABLE, &testing);
  device->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(blending, static_cast<DWORD>(FALSE));
  EXPECT_EQ(testing, static_cast<DWORD>(FALSE));
  EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
}

TEST_F(ModelDraw, AProjectorDrawsTheGeometryWithItsOwnMatrix) {
  CTemplateObject* object = Object(Template("models\\square", Square(10)));
  object->Render(device, scene.get());  // the sphere of the last draw decides
  Clear();
  EXPECT_EQ(object->DrawForProjector(device, scene.get(), Matrix4().Translation(25, 0, 0), *scene->GetFrustum()), 2);
  std::vector<D3DCOLOR> pixels = BackBuffer();
  EXPECT_TRUE(Drawn(AtWorld(pixels, 25, 0)));
  EXPECT_FALSE(Drawn(AtWorld(pixels, 0, 0)));
  CFrustum elsewhere;  // every plane faces away
  for (int plane = 0; plane < CFrustum::kPlaneCount; ++plane) elsewhere.SetPlane(plane, Vec4(0, 0, 0, -1000));
  EXPECT_EQ(object->DrawForProjector(device, scene.get(), Matrix4(), elsewhere), 0);
}

}  // namespace

// The passes that bind textures: the base texture "grey" is 0x808080, the lightmap, paint and
// environment maps are named by the model or by the base texture's parameter block.
class ModelPasses : public ModelDraw {
 protected:
  void SetUp() override {
    ModelDraw::SetUp();
    WriteFile("Textures/grey.tga", Tga(2, 2, 0xFF808080));
    block = scene->GetOrCreateMaterial("grey");
  }
  static PMModel GreySquare(float half, bool fixed = true) {
    PMModel model = Square(half, fixed);
    model.materials = {MakePMMaterial("grey", false)};
    return model;
  }
  D3DCOLOR Centre() { return At(BackBuffer(), kSize / 2, kSize / 2); }

  MaterialParams* block = nullptr;
};

TEST_F(ModelPasses, TheLightmapDarkensTheBaseTexture) {
  WriteFile("Textures/lit/lightmap.tga", Tga(2, 2, 0xFF404040));
  PMModel model = GreySquare(20);
  model.lightmapMappings.resize(model.triangles.size());
  CTemplateObject* lit = Object(Template("models\\lit", model));
  EXPECT_EQ(lit->Render(device, scene.get()), 2);
  EXPECT_TRUE(RgbNear(Centre(), 0x202020));  // 0x80 x 0x40
  CTemplateObject* plain = Object(Template("models\\plain", GreySquare(20)));
  Clear();
  EXPECT_EQ(plain->Render(device, scene.get()), 2);
  EXPECT_TRUE(RgbNear(Centre(), 0x808080));
}

// A model placed once the level runs, as the script's InsertObject places it, once drew white:
// its materials had not looked their textures up, waiting for a device re-creation.
TEST_F(ModelPasses, AModelThatJoinsTheRunningLevelDrawsWithItsTextures) {
  ASSERT_TRUE(scene->AreDeviceObjectsValid());
  WriteModel("models\\late", GreySquare(20));
  CPMTemplate* model = scene->LoadTemplate("models\\late", level, 0, true, true);
  ASSERT_NE(model, nullptr);
  auto* object = new CTemplateObject;
  object->SetTemplate(model);
  object->InitialUpdate(scene.get(), level);
  scene->AddObjectToLevel(object, level, true);
  level->ProcessPendingObjects(scene.get());
  EXPECT_EQ(object->Render(device, scene.get()), 2);
  EXPECT_TRUE(RgbNear(Centre(), 0x808080));
}

// The second game in an arena: the level's start places its model, kept from the first game,
// before the kept templates bring the new level their materials, so the model brings them
// while the level adds it. They once went in while the level was adding its pending objects,
// which crashed the second visit to an arena or dropped the materials.
TEST_F(ModelPasses, AKeptModelPlacedAsAnotherLevelStartsBringsItsMaterials) {
  WriteModel("models\\kept", GreySquare(20));
  ASSERT_NE(scene->LoadTemplate("models\\kept", level, 0, true, true), nullptr);
  level->ProcessPendingObjects(scene.get());
  const std::string start = "function _second_InitialUpdate() InsertObject(\"models\\\\kept\", 0, 0, 0) end";
  scene->GetScriptSystem()->RunBuffer(scene.get(), start.data(), start.size(), nullptr);
  ASSERT_TRUE(scene->LoadEmptyLevel("second"));
  ASSERT_TRUE(scene->SwitchLevel("second"));
  CLevel* second = scene->GetLevel();
  second->ProcessPendingObjects(scene.get());
  ASSERT_EQ(second->GetNamedObjectCount(), 1u);
  const std::vector<CLevel::ObjectEntry>& objects = second->GetObjects();
  EXPECT_TRUE(std::any_of(objects.begin(), objects.end(), [&](const CLevel::ObjectEntry& entry) {
    return entry.owned && entry.object == second->GetNamedObjectAt(0);
  }));
}

// A long run goes from arena to arena: what one arena's models made on the device, their
// textures and buffers, is gone once the game has switched to the next level.
TEST_F(ModelPasses, ALevelSwitchLeavesNothingOfTheLevelBeforeOnTheDevice) {
  ASSERT_TRUE(scene->LoadEmptyLevel("menu"));
  ASSERT_TRUE(scene->SwitchLevel("menu"));
  const d3d8::DeviceObjectCounts inMenu = d3d8::CountDeviceObjects(scene->GetDevice());
  ASSERT_TRUE(scene->SwitchLevel("arena"));
  device = scene->GetDevice();
  scene->ApplyTransforms(device);
  CTemplateObject* square = Object(Template("models\\square", GreySquare(20)));
  ASSERT_EQ(square->Render(device, scene.get()), 2);
  EXPECT_GT(d3d8::CountDeviceObjects(device).resources, inMenu.resources);
  ASSERT_TRUE(scene->SwitchLevel("menu"));
  // What the device itself still binds from the last draw is let go by the next draw's bindings.
  device = scene->GetDevice();
  for (DWORD stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  EXPECT_EQ(d3d8::CountDeviceObjects(device).resources, inMenu.resources);
}

// However often the game asks for a missing or damaged file, the log names it once, with why.
TEST_F(ModelPasses, AMissingOrDamagedFileIsNamedOnceWithTheReason) {
  PMModel unpainted = Square(20);
  unpainted.materials = {MakePMMaterial("nosuch", false)};
  WriteModel("models\\first", unpainted);
  WriteModel("models\\second", unpainted);
  WriteFile("models/broken.pm", "not a model");
  for (int ask = 0; ask < 3; ++ask) {
    for (const char* name : {"models\\gone", "models\\broken", "models\\first", "models\\second"})
      scene->LoadTemplate(name, level, 0, true, true);
  }
  EXPECT_EQ(Count("Warning: Can't load template [models\\gone]"), 1);
  EXPECT_EQ(Count("models\\gone.pm: no such file"), 1);
  EXPECT_EQ(Count("Warning: Can't load template [models\\broken]"), 1);
  std::vector<std::string> log = Log();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.rfind("models\\broken.pm: damaged, ", 0) == 0; }),
            1);
  EXPECT_EQ(Count("Texture [Textures\\nosuch] not found"), 1);
}

// A player's kind of object: it takes a light of its own while the level makes its device data.
class OwnLightObject : public CTemplateObject {
 public:
  CSceneObject* AsPlayer() override { return this; }
};

// With the sky dome off, an object with a light of its own switches lighting and the object
// light slots off after it draws, so the objects after it are not lit by its lights.
TEST_F(ModelPasses, AnObjectWithItsOwnLightSwitchesItsLightsOffAfterItDraws) {
  ASSERT_FALSE(scene->IsSkyDomeEnabled());
  WriteModel("models\\lamp", GreySquare(20));
  CPMTemplate* model = scene->LoadTemplate("models\\lamp", level, 0, true, false);
  auto* lamp = new OwnLightObject;
  lamp->SetTemplate(model);
  scene->AddObjectToLevel(lamp, level, true);
  level->ProcessPendingObjects(scene.get());
  ASSERT_TRUE(scene->CreateDeviceObjectsAll());  // the level's pass hands out the own lights
  ASSERT_NE(lamp->GetOwnLightIndex(), -1);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1, 1, 1, 1};
  light.Range = 100;
  device->SetLight(3, &light);
  device->LightEnable(3, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  EXPECT_GT(lamp->Render(device, scene.get()), 0);
  DWORD lighting = TRUE;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, DWORD(FALSE));
  BOOL enabled = TRUE;
  device->GetLightEnable(3, &enabled);
  EXPECT_FALSE(enabled);
}

TEST_F(ModelPasses, AHalfFadedObjectIsHalfSeeThrough) {
  WriteFile("Textures/white.tga", Tga(2, 2, 0xFFFFFFFF));
  CTemplateObject* ghost = Object(Template("models\\ghost", Square(20)));
  ghost->SetFade(0.5f);
  ghost->SetFadeDirection(0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  EXPECT_EQ(ghost->Render(device, scene.get()), 2);
  EXPECT_TRUE(RgbNear(Centre(), 0x7F7FFF));  // 127/255 of white over blue
  DWORD blending = TRUE, factor = 0;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
  device->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
  EXPECT_EQ(blending, static_cast<DWORD>(FALSE));
  EXPECT_EQ(factor, 0xFFFFFFFFu);
}

TEST_F(ModelPasses, APaintMapAddsTheObjectsColour) {
  WriteFile("Textures/paint.tga", Tga(2, 2, 0xFF000000));
  scene->LoadTexture("Textures\\", "paint", -1);
  block->paintMapName = "paint";
  CPMTemplate* painted = Template("models\\painted", GreySquare(20, false));
  painted->SetUseStaticBuffers(false);  // paint belongs to the dynamic progressive pass
  ASSERT_NE(painted->GetBatches()[0].paint, nullptr);
  CTemplateObject* object = Object(painted);
  object->SetColor(0xFF804000);
  EXPECT_EQ(object->Render(device, scene.get()), 2);
  EXPECT_TRUE(RgbNear(Centre(), 0x402000));  // (0 + colour) x 0x80
  object->SetColor(0xFF00FF00);
  Clear();
  object->Render(device, scene.get());
  EXPECT_TRUE(RgbNear(Centre(), 0x008000));
}

TEST_F(ModelPasses, TheEnvironmentMapIsAddedOnlyToNearObjects) {
  WriteFile("Textures/env.tga", Tga(2, 2, 0xFF404040));
  scene->LoadTexture("Textures\\", "env", -1);
  block->envMapName = "env";
  // A narrow view, so that an object beyond thirty radii still covers pixels.
  scene->SetFOVAndClipPlanes(10, 1, 5000);
  CPMTemplate* shiny = Template("models\\shiny", GreySquare(10));
  ASSERT_TRUE(shiny->HasEnvironment());
  CTemplateObject* object = Object(shiny, Vec3(0, 0, 200));  // 300 away, 30 radii are 424
  object->SetClipFactor(100);
  EXPECT_EQ(object->Render(device, scene.get()), 4) << "two drawn, two more in the environment pass";
  EXPECT_TRUE(RgbNear(Centre(), 0xC0C0C0));
  object->SetLocalMatrix(Matrix4().Translation(0, 0, 400));  // 500 away
  Clear();
  EXPECT_EQ(object->Render(device, scene.get()), 4) << "the static-buffer path has no distance test";
  shiny->SetUseStaticBuffers(false);
  Clear();
  EXPECT_EQ(object->Render(device, scene.get()), 2);
  EXPECT_TRUE(RgbNear(Centre(), 0x808080));
  scene->SetSetting("EnvMapping", "off");
  shiny->CreateDeviceObjects(device, scene.get());
  EXPECT_FALSE(shiny->HasEnvironment());
}

TEST_F(ModelPasses, TheObjectsLightColourTintsTheSunAndIsGivenBack) {
  WriteFile("Textures/white.tga", Tga(2, 2, 0xFFFFFFFF));
  PMModel model = Square(20);
  model.normals.assign(model.positions.size(), Vec3(0, 0, -1));
  block = scene->GetOrCreateMaterial("white");
  block->material.Diffuse = {1, 1, 1, 1};
  CTemplateObject* object = Object(Template("models\\tinted", model));
  D3DLIGHT8 sun{};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = {1, 1, 1, 1};
  sun.Direction = {0, 0, 1};
  device->SetLight(0, &sun);
  device->SetRenderState(D3DRS_AMBIENT, 0);
  scene->EnableSkyDome(true);
  object->SetLightColor(2, 0.5f, -1, 1);
  EXPECT_EQ(object->Render(device, scene.get()), 2);
  EXPECT_TRUE(RgbNear(Centre(), 0xCC6600));  // 0.8, 0.8 x 128 / 255, 0
  D3DLIGHT8 after{};
  device->GetLight(0, &after);
  EXPECT_EQ(after.Diffuse.g, 1.0f);
  BOOL enabled = TRUE;
  device->GetLightEnable(0, &enabled);
  EXPECT_FALSE(enabled);
  scene->EnableSkyDome(false);
}
