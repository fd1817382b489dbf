/*
 * Checks what building, starting and destroying a scene does, and the lookups that work on a fresh
 * scene, from model factories to textures and materials. Files the constructor should read are
 * written to the working directory before MakeScene, since building the scene is what reads them.
 * Start comes after that and adds the default material and the game. Objects and materials put
 * into a level wait in its queue until ProcessPendingObjects runs, so lookups by name come after
 * that call. Destroying the scene empties the level first and then lets go of the game.
 */
#include <gtest/gtest.h>

#include "core/CComboMap.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "render/CMaterial.h"
#include "render/CTexture.h"
#include "render/CVBManager.h"
#include "FileOpenRecorder.h"
#include "render/MaterialParams.h"
#include "SceneObjectTestUtil.h"
#include "SceneTestUtil.h"
#include "effects/qorWater.h"
#include "frontend/CTarvaneGame.h"
#include "platform/crt/Rand.h"

namespace {

// Each name must give an object whose AsCar is not null. The test writes no model files, so the
// choice of class rests on the name alone.
constexpr const char* kCarModels[] = {
    "models\\concept",  "models\\concept2", "models\\concept3", "models\\concept4", "models\\concept5",
    "models\\concept6", "models\\concept7", "models\\concept8", "models\\pikap",    "models\\jeep",
    "models\\furgon",   "models\\furgon1",  "models\\bus",      "models\\taxi",     "models\\police",
    "models\\tcar1",    "models\\universal",
};

using SceneStartup = SceneTest;

TEST_F(SceneStartup, ConstructionRunsEveryStepOfTheStartUp) {
  WriteFile("Config.ini", "[OPTIONS]\nScreenWidth=1024\n[GAME]\nScreenWidth=1280\n");
  WriteFile("Textures/Sun.tga", "sun");
  WriteFile("Textures/Caust/caust00.tga", "c0");
  // Upper case and another extension than frame 0: slot 7 must still be filled, so the search for
  // caustic frames ignores case and accepts more than one image type.
  WriteFile("Textures/Caust/CAUST07.PNG", "c7");
  // Read before MakeScene. The comparison below needs the constructor to see the same tick count,
  // which the fixture's manual clock allows by standing still.
  DWORD seededAt = GetTickCount();
  MakeScene();

  EXPECT_EQ(qorScene::GetInstance(), scene.get());
  EXPECT_EQ(scene->GetSetting("ScreenWidth"), "1280");  // later sections override earlier ones
  // Before any template object is made: each draws its level-of-detail phase.
  int drawn = crt::rand();
  // Seeding again with that tick count must repeat the number just drawn. It does so only if the
  // constructor took no random number after its own seeding.
  crt::srand(seededAt);
  EXPECT_EQ(crt::rand(), drawn);  // seeded from the tick count
  for (const char* model : kCarModels) {
    std::unique_ptr<CSceneObject> car(scene->CreateObjectByModel(model));
    ASSERT_NE(car, nullptr) << model;
    EXPECT_NE(car->AsCar(), nullptr) << model;
  }
  std::unique_ptr<CSceneObject> pedestrian(scene->CreateObjectByModel("models\\blackguy_with_bat"));
  EXPECT_NE(pedestrian->AsCharacter(), nullptr);
  std::unique_ptr<CSceneObject> box(scene->CreateObjectByModel("box"));
  EXPECT_NE(box->AsTemplateObject(), nullptr);  // the caller loads the model into it
  EXPECT_NE(scene->FindTexture("Sun"), nullptr);
  // Only frames 0 and 7 were written. The other 30 slots must stay null rather than stop the
  // loading or move later frames down.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(scene->GetCausticTexture(i) != nullptr, i == 0 || i == 7) << i;
  EXPECT_TRUE(scene->GetConsole()->IsListening(scene->GetCombos()));
  EXPECT_FLOAT_EQ(scene->GetScriptGlobal("MBALPHA"), 0.5f);
  EXPECT_NE(scene->GetVBManager(), nullptr);
  EXPECT_FALSE(scene->IsPaused());  // resumed last
  EXPECT_EQ(scene->GetGame(), nullptr);
  EXPECT_EQ(scene->GetDevice(), nullptr);
  EXPECT_FLOAT_EQ(scene->GetDT(), 0.05f);
  EXPECT_EQ(scene->GetMouseButtons(), 0u);
  EXPECT_EQ(scene->GetPassFlags(), 0u);
  EXPECT_EQ(std::vector<float>({scene->GetFOV(), scene->GetNearPlane(), scene->GetFarPlane()}),
            std::vector<float>({60.0f, 5.0f, 20000.0f}));
}

TEST_F(SceneStartup, ConstructionReadsItsFilesInTheOrderOfItsSteps) {
  for (const char* file : {"Config.ini", "text.str", "text.dlg", "Textures/Sun.tga", "Textures/Caust/caust00.tga",
                           "Textures/Caust/caust05.png", "Textures/Caust/caust31.dds"})
    WriteFile(file, "x");
  // Made after the files are written and before the scene, so the list covers the constructor's
  // opens alone.
  FileOpenRecorder recorder({".", "Textures", "Textures/Caust"});
  MakeScene();
  // Settings, string table, dialogues, the sun, then the caustics in their order.
  EXPECT_EQ(recorder.Opened(), (std::vector<std::string>{"Config.ini", "text.str", "text.dlg", "Sun.tga",
                                                         "caust00.tga", "caust05.png", "caust31.dds"}));
}

TEST_F(SceneStartup, StartMakesTheDefaultMaterialAndTheGame) {
  MakeScene();
  scene->Start();
  MaterialParams* fallback = scene->FindMaterial("default");
  ASSERT_NE(fallback, nullptr);
  EXPECT_FLOAT_EQ(fallback->material.Diffuse.g, 1.0f);
  EXPECT_FLOAT_EQ(fallback->material.Ambient.a, 0.15f);
  EXPECT_FLOAT_EQ(fallback->material.Power, 0.0f);
  // The cast gives null for a missing game as well as for one of another class, so this one check
  // covers both.
  ASSERT_NE(dynamic_cast<CTarvaneGame*>(scene->GetGame()), nullptr);
  EXPECT_EQ(Count("Quenmar 1.1"), 1);
  EXPECT_TRUE(scene->IsPaused());  // the menu runs paused
  EXPECT_FLOAT_EQ(scene->GetFOV(), 70.0f);

  // A "default" the material script made is kept.
  scene->GetOrCreateMaterial("default")->material.Diffuse.g = 0.25f;
  // A second Start finds "default" already there. Had it built the material anew, green would be
  // back at 1.0 instead of the 0.25 just set.
  scene->Start();
  EXPECT_FLOAT_EQ(scene->FindMaterial("default")->material.Diffuse.g, 0.25f);
}

// Logs its removal and its deletion, and whether the scene was still usable at each. The
// destructor gets no scene, so it asks for the global instance instead. The log is borrowed and
// must outlive the scene that owns the game.
class NoticedGame : public CGameplay {
 public:
  explicit NoticedGame(std::vector<std::string>* log) : m_log(log) {}
  ~NoticedGame() override { m_log->push_back(qorScene::GetInstance() ? "game deleted" : "game deleted late"); }
  bool OnRemove(qorScene* scene) override {
    m_log->push_back(scene->GetConsole() ? "game removed" : "game removed late");
    return false;
  }

 private:
  std::vector<std::string>* m_log;
};

TEST_F(SceneStartup, ShutdownLeavesTheLevelThenNotifiesAndDeletesTheGameWhileTheConsoleLives) {
  std::vector<std::string> log;
  int destroyed = 0;
  MakeScene();
  scene->SetGame(std::make_unique<NoticedGame>(&log));
  ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
  auto* owned = new RecordingObject(&log, "owned");
  owned->destroyed = &destroyed;
  // The last argument hands the object to the level, which then deletes it. The count of one
  // destruction below rests on this, as the test never deletes it.
  scene->AddObjectToLevel(owned, scene->FindLevel("arena"), true);
  ASSERT_TRUE(scene->SwitchLevel("arena"));
  // Drops the notices of entering the level, so that only those of the shutdown are compared.
  log.clear();
  scene.reset();
  EXPECT_EQ(destroyed, 1);
  // Release notices are taken out first: the test fixes the order of leaving, removal and game
  // deletion, not when or how often device objects are released.
  std::erase(log, "owned:release");
  EXPECT_EQ(log, (std::vector<std::string>{"owned:leave", "owned:remove", "game removed", "game deleted"}));
  EXPECT_EQ(qorScene::GetInstance(), nullptr);
}

CSceneObject* makeRecorder() { return new RecordingObject; }

TEST_F(SceneStartup, ModelFactoriesMatchNamesWithoutRegardToCase) {
  MakeScene();
  std::unique_ptr<CSceneObject> jeep(scene->CreateObjectByModel("MODELS\\JEEP"));
  EXPECT_NE(jeep->AsCar(), nullptr);
  // Registered in another case than the built-in name, this must replace that factory. The
  // lower-case lookup that follows would otherwise still give a car.
  scene->RegisterModelFactory("Models\\Jeep", makeRecorder);
  std::unique_ptr<CSceneObject> replaced(scene->CreateObjectByModel("models\\jeep"));
  EXPECT_NE(dynamic_cast<RecordingObject*>(replaced.get()), nullptr);
  scene->RegisterModelFactory("nothing", nullptr);
  // A null factory counts as none, like an unknown or null name. The cast is needed because a bare
  // nullptr would leave the list without a single element type.
  for (const char* name : {"nothing", "unknown", static_cast<const char*>(nullptr)})
    EXPECT_EQ(scene->CreateObjectByModel(name), nullptr);
}

TEST_F(SceneStartup, TexturesLoadOnceAndOnlyWithData) {
  MakeScene();
  EXPECT_FALSE(scene->LoadTexture(".\\Textures\\", "", -1));
  EXPECT_FALSE(scene->LoadTexture(".\\Textures\\", "rock", -1));
  EXPECT_EQ(scene->FindTexture("rock"), nullptr);
  WriteFile("Textures/Rock.BMP", "bm");
  EXPECT_TRUE(scene->LoadTexture(".\\Textures\\", "rock", -1));
  CTexture* rock = scene->FindTexture("rock");
  ASSERT_NE(rock, nullptr);
  std::filesystem::remove("Textures/Rock.BMP");
  // The file is gone and the folder is a wrong one, so success can only come from the texture
  // already held under that name. The same pointer below confirms it.
  EXPECT_TRUE(scene->LoadTexture(".\\Elsewhere\\", "rock", -1));
  EXPECT_EQ(scene->FindTexture("rock"), rock);
  WriteFile("Textures/empty.dds", "");
  EXPECT_FALSE(scene->LoadTexture(".\\Textures\\", "empty", -1));
}

TEST_F(SceneStartup, TemplatesThatCannotLoadAreReportedAndNotKept) {
  MakeScene();
  ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
  EXPECT_EQ(scene->LoadTemplate("models\\rook", scene->FindLevel("arena"), 0, true, false), nullptr);
  EXPECT_EQ(Count("Warning: Can't load template [models\\rook]"), 1);
}

TEST_F(SceneStartup, InsertedMaterialsTakeTheBlockOfTheirBaseTexture) {
  MakeScene();
  ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
  CLevel* level = scene->FindLevel("arena");
  // Must run before the materials go in: it makes the "default" parameters that a material without
  // a matching texture name receives.
  scene->Start();
  MaterialParams* stone = scene->GetOrCreateMaterial("stone");
  stone->envMapName = "sky";
  auto* named = new CMaterial;
  // Differs in case from the "stone" parameters and must still find them. Their environment map
  // name then ends up in texture slot 4.
  named->SetTexture(0, "Stone", nullptr);
  auto* other = new CMaterial;
  other->SetTexture(0, "grass", nullptr);
  EXPECT_TRUE(scene->InsertMaterial(named, level, "first"));
  EXPECT_TRUE(scene->InsertMaterial(other, level, "second"));
  EXPECT_EQ(named->GetParameters(), stone);
  EXPECT_EQ(named->GetTextureName(4), "sky");
  EXPECT_EQ(other->GetParameters(), scene->FindMaterial("default"));
  CMaterial duplicate;
  // The name is refused while "first" is still in the level's queue, so the check covers pending
  // materials too. A refused material stays with the caller, which is why this one can live on the
  // stack.
  EXPECT_FALSE(scene->InsertMaterial(&duplicate, level, "first"));
  level->ProcessPendingObjects(scene.get());
  EXPECT_EQ(level->FindObjectByName("second"), other);
}

TEST_F(SceneStartup, ObjectsAreFoundByNameInTheCurrentLevel) {
  MakeScene();
  EXPECT_EQ(scene->FindObject("Water"), nullptr);
  EXPECT_EQ(scene->FindObject("OpenAL"), nullptr);
  ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
  ASSERT_TRUE(scene->SwitchLevel("arena"));
  // Lives on the stack, so it is added with false to keep the level from deleting it. It must also
  // leave the level before the test ends, because locals die before the fixture destroys the
  // scene.
  RecordingObject knight;
  knight.SetName("Knight");
  scene->AddObjectToLevel(&knight, scene->GetLevel(), false);
  EXPECT_EQ(scene->FindObject("Knight"), nullptr);  // still pending
  scene->GetLevel()->ProcessPendingObjects(scene.get());
  EXPECT_EQ(scene->FindObject("Knight"), &knight);
  EXPECT_EQ(scene->FindObject("KNIGHT"), &knight);
  EXPECT_EQ(scene->FindObject("Water"), static_cast<CSceneObject*>(scene->GetLevelWater()));
  // Removal is queued like adding. Without the ProcessPendingObjects call after it, the level
  // would still hold a pointer to the dead object.
  scene->RemoveObjectFromLevel(&knight, scene->GetLevel(), 0);
  scene->GetLevel()->ProcessPendingObjects(scene.get());
}

TEST_F(SceneStartup, SmallAccessorsAnswerAsSpecified) {
  MakeScene();
  float dt = scene->GetDT();
  for (int i = 0; i < 3; ++i) {
    // Each call closes an eighth of the gap to the new value: from 0.05 towards 0.04 gives
    // 0.04875, then 0.04765625.
    scene->SmoothDT(0.04f);
    EXPECT_NEAR(scene->GetDT(), dt + (0.04f - dt) / 8.0f, 1e-7f);
    dt = scene->GetDT();
  }
  EXPECT_EQ(qorScene::MakeLightmapMaterialName(1, 2), "Mtl-lmap#00010002");
  // Both numbers are written as four hex digits, and higher bits are dropped: 0x12345 becomes
  // 2345. Second numbers that differ by 0x10000 therefore share a name.
  EXPECT_EQ(qorScene::MakeLightmapMaterialName(0xABCD, 0x12345), "Mtl-lmap#ABCD2345");
  const struct {
    const char* value;
    bool compatible;
  } kOptimizeFor[] = {{"compatibility", true}, {"COMPATIBILITY", true}, {"perfomance", false}, {"", false}};
  for (const auto& entry : kOptimizeFor) {
    scene->SetSetting("OptimizeFor", entry.value);
    EXPECT_EQ(scene->IsOptimizedForCompatibility(), entry.compatible) << entry.value;
  }
  scene->SetGamma(0.5f);  // without a device nothing happens
}

}  // namespace
