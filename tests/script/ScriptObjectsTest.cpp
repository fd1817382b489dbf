// The object, property, transform, model, particle and light functions as level scripts use
// them: a scripted tour with its answers, and what the calls leave in the scene that scripts
// cannot read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../render/ModelFixture.h"
#include "ScriptTestUtil.h"
#include "core/CLevel.h"
#include "core/SphereContact.h"
#include "physics/CCar.h"
#include "physics/CCharacter.h"
#include "render/AlfWriter.h"
#include "render/CLightManager.h"
#include "render/CPMTemplate.h"
#include "render/CParticleSource.h"

namespace {

// An object without a model: it keeps the text lines sent to it, counts its device-object
// creations and answers every swept sphere with a floor and a wall contact.
class Prop : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override {
    ++creations;
    return true;
  }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
  bool OnCommand(qorScene*, int32_t id, void* data) override {
    if (id == kCommandText) lines.emplace_back(static_cast<const char*>(data));
    return true;
  }
  void CollideSphere(const Vec3&, const Vec3&, float, std::vector<SphereContact>& contacts) override {
    contacts.push_back({Vec3(), Vec3(0, 1, 0), 8.0f});
    contacts.push_back({Vec3(), Vec3(1, 0, 0), 4.0f});
  }

  std::vector<std::string> lines;
  int creations = 0;
};

// Two 20-wide faces at y = 10 and y = -10, the top one first, with two helpers.
PMModel Cube() {
  PMModel model;
  AddQuad(model, Vec3(-10, 10, -10), Vec3(-10, 10, 10), Vec3(10, 10, 10), Vec3(10, 10, -10));
  AddQuad(model, Vec3(-10, -10, -10), Vec3(10, -10, -10), Vec3(10, -10, 10), Vec3(-10, -10, 10));
  model.helpers = {MakePMHelper("Point01", Vec3(0, 10, 0)), MakePMHelper("Muzzle", Vec3(5, 0, 0))};
  model.materials = {MakePMMaterial("stone", false)};
  return model;
}

// The arena holds the prop; the cube model and a particle definition are on disk.
class ScriptObjectsTest : public ScriptArenaTest {
 protected:
  void SetUp() override {
    ScriptArenaTest::SetUp();
    level = scene->GetLevel();
    prop.SetName("prop");
    level->QueueObject(&prop, false);
    level->ProcessPendingObjects(scene.get());
    for (const char* name : {"models\\cube", "models\\walker", "models\\racer"}) WriteModel(name, Cube());
    // No byte of its own: every field keeps its default.
    WriteBytes("ParticleSystems/fire.psf", {});
    NewLog();
  }

  CLevel* level = nullptr;
  Prop prop;
};

TEST_F(ScriptObjectsTest, ALevelScriptsTourOfObjectsAndTransformsGetsTheDocumentedAnswers) {
  Tour({"expect.lua", "objects.lua"});
  scene->Update(scene.get());
  Tour({"destroyed.lua"});

  std::vector<std::string> log = NewLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Warning: Can't load template [models\\missing]"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Can't start ParticleSystems\\none.psf"), log.end());
  EXPECT_EQ(prop.lines, std::vector<std::string>{"pps 5"});
  // Once as it joined the running arena, once more for Reset.
  EXPECT_EQ(prop.creations, 2);
  // Made static twice, it still collides once.
  EXPECT_EQ(std::count(level->GetStaticObjects().begin(), level->GetStaticObjects().end(), &prop), 1);
  // The class a model name was given makes its objects; another class word changes nothing.
  EXPECT_NE(dynamic_cast<CCharacter*>(GlobalObject(host, "walker")), nullptr);
  EXPECT_NE(dynamic_cast<CCar*>(GlobalObject(host, "racer")), nullptr);
  CSceneObject* plain = GlobalObject(host, "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->AsCar(), nullptr);
  EXPECT_EQ(plain->AsCharacter(), nullptr);
  CSceneObject* fire = GlobalObject(host, "fire");
  ASSERT_NE(fire, nullptr);
  ASSERT_NE(fire->AsParticleSource(), nullptr);
  EXPECT_EQ(fire->AsParticleSource()->GetParent(), GlobalObject(host, "cube"));
  // Inserted objects are the level's to delete.
  auto entry = std::find_if(level->GetObjects().begin(), level->GetObjects().end(),
                            [plain](const CLevel::ObjectEntry& e) { return e.object == plain; });
  ASSERT_NE(entry, level->GetObjects().end());
  EXPECT_TRUE(entry->owned);
}

// Creators refuse without a level; queries answer as for an empty one, and a sphere swept
// through nothing stays where it started.
TEST_F(ScriptObjectsTest, WithoutALevelCreatorsRefuseAndQueriesFindNothing) {
  ASSERT_TRUE(scene->SwitchLevel(nullptr));
  Tour({"expect.lua"});
  const char* chunk = R"(
    gives("InsertObject", function() return InsertObject("models\\cube") end, 0)
    gives("SetAsStatic", function() return SetAsStatic(prop) end, 0)
    gives("NumObjects", function() return NumObjects() end, 0)
    gives("ObjectAtIdx", function() return ObjectAtIdx(0) end, 0)
    gives("InsertParticleSource", function() return InsertParticleSource("ParticleSystems\\fire.psf") end, 0)
    gives("InsertShadowCoverage", function() return InsertShadowCoverage() end, 0)
    gives("MoveBody", function() return MoveBody(10, 1, 2, 3, 4, 5, 6) end, 1, 2, 3, 0, 0, 0)
  )";
  lua_pushnumber(host->GetState(), ObjectToHandle(&prop));
  lua_setglobal(host->GetState(), "prop");
  NewLog();
  ASSERT_EQ(Lua(chunk), kScriptOk);
  EXPECT_EQ(GlobalText("failures"), "");
  EXPECT_EQ(NewLog(), (std::vector<std::string>{"Can't insert object in NULL level", "Can't set static object in NULL level",
                                                "Can't insert particle source in NULL level"}));
}

TEST_F(ScriptObjectsTest, ALevelScriptsTourOfModelsParticlesAndLightsGetsTheDocumentedAnswers) {
  for (const char* name : {"models\\other", "MODELS\\OTHER"}) WriteModel(name, Cube());
  // An initial burst of 5, the rest of the definition left at its defaults.
  std::vector<uint8_t> burst(18, 0);
  burst[16] = 5;
  WriteBytes("ParticleSystems/burst.psf", burst);
  AlfAnimation walk = MakeAlfAnimation("walk");
  std::vector<AlfMatrix> still(5, AlfMatrixFromEngine(Matrix4())), rising;
  for (int f = 0; f < 5; ++f) rising.push_back(AlfMatrixFromEngine(Matrix4().Translation(0, static_cast<float>(f), 0)));
  AddAlfTrack(walk, "root", still);
  AddAlfTrack(walk, "Bip01 Head", rising);
  AddAlfSkin(walk, Vec3(), 0);
  WriteBytes("animations/cube/walk.alf", EncodeAlfFile(walk));
  size_t lights = scene->GetLightManager()->GetQueuedCount();
  scene->ClearSortedTriangles();
  Tour({"expect.lua", "models.lua"});

  auto* cube = dynamic_cast<CTemplateObject*>(GlobalObject(host, "cube"));
  ASSERT_NE(cube, nullptr);
  const auto& bones = cube->GetBoneTransforms();
  ASSERT_EQ(bones.count("Bip01 Head"), 1u);
  EXPECT_EQ(bones.at("Bip01 Head").GetTranslation(), Vec3());
  EXPECT_EQ(bones.at("Bip01 Head").GetScale(), Vec3(1, 1, 1));
  // A quarter turn about Y takes x to z; then the scale of 2 and the move by (1, 2, 3).
  ASSERT_EQ(bones.count("Bip01 Spine"), 1u);
  Vec3 moved = Vec3(1, 0, 0).TransformCoord(bones.at("Bip01 Spine"));
  EXPECT_NEAR(moved.x, 1, 1e-5);
  EXPECT_NEAR(moved.y, 2, 1e-5);
  EXPECT_NEAR(moved.z, 5, 1e-5);
  // One pair per first bone, in the order first added.
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(cube->GetTemplate()->GetRecalcPairs(),
            (Pairs{{"Bip01 Spine", "Bip01 Head"}, {"Bip01 Head", "Bip01 Head"}}));
  // One deformer of each kind: the second sine wave and the unknown kind attach nothing.
  EXPECT_EQ(cube->GetTemplate()->GetDeformers().size(), 2u);
  EXPECT_EQ(cube->GetColor(), 0xFFFF0000u);
  EXPECT_EQ(cube->GetSkin(), 2);
  EXPECT_FALSE(cube->IsClipDistanceEnabled());
  EXPECT_EQ(cube->GetClipFactor(), 3.0f);
  EXPECT_TRUE(cube->GetGenNormals());
  EXPECT_TRUE(cube->GetCaustics());
  EXPECT_TRUE(cube->IsReflected());
  // Template settings reach every object of the model.
  EXPECT_FALSE(cube->GetTemplate()->IsUsingStaticBuffers());
  EXPECT_TRUE(cube->GetTemplate()->IsBumpMapping());
  EXPECT_EQ(cube->GetTemplate(), scene->LoadTemplate("models\\cube", level, 0, true, false));

  CParticleSource* burstSource = GlobalObject(host, "burst")->AsParticleSource();
  CParticleSource* spare = GlobalObject(host, "spare")->AsParticleSource();
  ASSERT_NE(burstSource, nullptr);
  ASSERT_NE(spare, nullptr);
  EXPECT_TRUE(burstSource->GetParticles().empty());
  EXPECT_EQ(spare->GetParticles().size(), 5u);
  // Every channel is a byte, alpha too.
  EXPECT_EQ(burstSource->GetColour(), 0xFF2CFF00u);
  EXPECT_EQ(burstSource->GetUpdateFunction(), "burst_Update");

  EXPECT_EQ(scene->GetLightManager()->GetQueuedCount(), lights + 1);
  // The near flare alone: full strength, each channel in steps of 32; alpha always full.
  const TransparentQueue& queue = scene->GetSortedTriangles();
  ASSERT_GT(queue.GetCount(), 0u);
  for (uint32_t i = 0; i < queue.GetCount(); ++i) {
    EXPECT_EQ(queue.GetTriangle(i).colour, 0xFFE06000u);
    EXPECT_EQ(queue.GetTriangle(i).kind, 8);
    EXPECT_EQ(queue.GetTriangle(i).texture, nullptr);
    EXPECT_EQ(queue.GetVertices(i)[0].u1, 0.5f);
    EXPECT_EQ(queue.GetVertices(i)[0].v1, 0.25f);
  }
}

}  // namespace
