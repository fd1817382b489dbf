// Each arena entered as a new game enters it: the scene started as the game starts (its
// Materials.lua and the shared scripts), the level of the arena's name switched to, so that the
// arena's own script places its scenery, the board and its effects. A click on e2 from the
// opening camera finds e2, the arena's per-frame effects run without a script error, and an
// automatic battle played by the figures' scripts ends in a mate and the tornado.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../core/BackBufferPixels.h"
#include "../core/TempDirectory.h"
#include "../frontend/BoardTestUtil.h"
#include "Arenas.h"
#include "ContentTestUtil.h"
#include "Encoders.h"
#include "gui/CGUIManager.h"
#include "Image.h"
#include "SceneScriptChecks.h"
#include "core/CSoundManager.h"
#include "core/CVolumeMixer.h"
#include "core/HitInfo.h"
#include "core/OffscreenDevice.h"
#include "effects/qorWater.h"
#include "effects/tlSkyDome.h"
#include "render/CLightManager.h"
#include "render/CParticleSource.h"

namespace {

constexpr int kFramesPerDraw = 40;
constexpr int kRestFrames = 400;  // 20 seconds of the scene's frames: the longest fight
const Vec3 kBoardCentre(-400, 10, 400);

class ArenaScripts : public InTempDirectory, public ::testing::WithParamInterface<const char*> {
 protected:
  virtual std::string Level() const { return GetParam(); }

  void SetUp() override {
    InTempDirectory::SetUp();
    content_test::LinkRunFolders();
    std::filesystem::create_directory_symlink(QOR_DATA_DIR "/scripts", "scripts");
    scene = std::make_unique<qorScene>();
    scene->Start();
    scene->Resume();
    ASSERT_TRUE(CreateOffscreenDevice(*scene, deviceWidth, deviceHeight));
    ASSERT_TRUE(scene->CreateDeviceObjectsAll());
    scene->SetFOVAndClipPlanes(70, 10, 10000);
    // As the game sets it from the options before any level is entered.
    scene->GetScriptSystem()->SetGlobalNumber("SPECIALFX", specialEffects);
    ASSERT_TRUE(scene->LoadEmptyLevel(Level().c_str()));
    ASSERT_TRUE(scene->SwitchLevel(Level().c_str()));
    Lua(BoardFixture::kEventRecorders);
    for (const CLevel::ObjectEntry& entry : scene->GetLevel()->GetObjects()) {
      if (entry.object->GetKind() == kKindChessBoard) boards.push_back(static_cast<CChessBoard*>(entry.object));
      if (entry.object->GetName() == "level") levels.push_back(entry.object);
    }
  }
  void TearDown() override {
    content_test::ExpectNoScriptFailures(*scene);
    scene.reset();
    delete CSoundManager::GetInstance();
    // A started game turns the process's volumes to its settings'.
    CVolumeMixer::GetInstance().RestoreAll();
    InTempDirectory::TearDown();
  }

  bool Lua(const std::string& text) {
    return scene->GetScriptSystem()->RunBuffer(scene.get(), text.data(), text.size(), nullptr) == kScriptOk;
  }
  std::vector<std::string> ScriptErrors() {
    lua_State* state = scene->GetScriptSystem()->GetState();
    std::vector<std::string> errors;
    lua_getglobal(state, "script_errors");
    for (int i = 1; lua_rawgeti(state, -1, i), !lua_isnil(state, -1); ++i, lua_pop(state, 1))
      errors.push_back(lua_tostring(state, -1));
    lua_pop(state, 2);
    return errors;
  }
  void Frame() {
    scene->Update(scene.get());
    if (++frames % kFramesPerDraw == 0) scene->RenderFrame();
  }
  // Frames until the condition holds, the computer's thinking aside; false after `limit` frames
  // of the figures' own or a minute of wall time.
  bool RunUntil(const std::function<bool()>& done, int limit = kRestFrames) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (limit < 0 || std::chrono::steady_clock::now() > until) return false;
      const bool thinking = board()->IsBusy();
      Frame();
      if (thinking) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      else --limit;
    }
    return true;
  }
  bool Rest() {
    Frame();
    return RunUntil([this] { return board()->IsIdle(scene.get()); });
  }
  // A move received and played to its end by the figures' scripts.
  bool Receive(const char* text) {
    chess::MoveEntry move;
    if (!CChessRecord::ParseLegalMove(text, move)) return false;
    int fromFile, fromRank, toFile, toRank;
    CChessBoard::DecodeMove(move, fromFile, fromRank, toFile, toRank);
    CChessFigure* figure = board()->GetFigureAt(fromFile, fromRank);
    if (!figure || !board()->MoveFigure(figure, text, true, nullptr)) return false;
    board()->SetWhiteTurn(!board()->IsWhiteTurn());
    return Rest();
  }
  CChessBoard* board() const { return boards.front(); }
  // The particle sources of the arena's script, the board selector's two aside.
  size_t ArenaParticleSources() const {
    const CChessSelector* selector = board()->GetSelector();
    size_t n = 0;
    for (const CLevel::ObjectEntry& entry : scene->GetLevel()->GetObjects())
      if (auto* source = dynamic_cast<CParticleSource*>(entry.object))
        n += source != selector->GetParticles(0) && source != selector->GetParticles(1);
    return n;
  }
  // The points of light the arena's per-frame event asks for in one frame.
  size_t LightsOfOneUpdate() {
    const std::string update = "_" + Level() + "_Update";
    const size_t before = scene->GetLightManager()->GetQueuedCount();
    EXPECT_TRUE(Lua("if " + update + " then " + update + "() end"));
    return scene->GetLightManager()->GetQueuedCount() - before;
  }

  float specialEffects = 1;
  UINT deviceWidth = 80, deviceHeight = 60;
  std::unique_ptr<qorScene> scene;
  std::vector<CChessBoard*> boards;
  std::vector<CSceneObject*> levels;
  int frames = 0;
};

INSTANTIATE_TEST_SUITE_P(Built, ArenaScripts, ::testing::ValuesIn(contentgen::BuiltArenas()));

TEST_P(ArenaScripts, ItsScriptPlacesOneLevelModelAndOneBoardAtTheFixedPlace) {
  EXPECT_EQ(content_test::LoggedCount(*scene, std::string("scripts\\") + GetParam() + ".lua: executed ok"), 1);
  ASSERT_EQ(levels.size(), 1u);
  CTemplateObject* level = levels.front()->AsTemplateObject();
  ASSERT_NE(level, nullptr);
  // Of the arenas only the ice shines, with the environment map Materials.lua gives its texture.
  EXPECT_EQ(level->GetTemplate()->HasEnvironment(), std::string(GetParam()) == "icelava");
  ASSERT_EQ(boards.size(), 1u);
  const float y = contentgen::ArenaBoardHeight(GetParam());
  const Vec3 a1 = board()->SquareToWorld(0, 0), h8 = board()->SquareToWorld(7, 7);
  EXPECT_LT((a1 - Vec3(-750, y, 50)).Length(), 0.01f);
  EXPECT_LT((h8 - Vec3(-50, y, 750)).Length(), 0.01f);
}

// An arena stands under its own painted sky or under the scene's, never both; the scene's
// planets show only where its sky does.
TEST_P(ArenaScripts, ItsSkyIsItsOwnPaintingOrTheScenes) {
  const bool painted = scene->FindObject("sky") != nullptr;
  EXPECT_FALSE(painted && scene->IsSkyDomeEnabled());
  EXPECT_EQ(painted || scene->IsSkyDomeEnabled(), std::string(GetParam()) != "cave") << "a sky, but in the cave";
  EXPECT_EQ(scene->IsWeatherEnabled(), scene->IsSkyDomeEnabled());
  EXPECT_EQ(scene->GetSkyDome()->GetPlanets().empty(), std::string(GetParam()) != "skyfly");
}

// The pick of a click, as the game's DragTool makes it: the line from the opening camera
// through what the player sees of e2, its pawn's helmet over the king on e1, 9,000 units long,
// against the level's objects; its nearest hit lies on e2. With the pawn out of the way, the same
// line meets the board's top, on e3 just behind.
TEST_P(ArenaScripts, AClickOnE2FromTheOpeningCameraFindsE2) {
  ASSERT_EQ(boards.size(), 1u);
  const float pitch = 209 * 0.0025f;
  const Vec3 eye = kBoardCentre + Vec3(0, 1000 * std::sin(pitch), -1000 * std::cos(pitch));
  const Vec3 helmet = board()->SquareToWorld(4, 1) + Vec3(0, 60, 0);
  HitInfo hit;
  auto pick = [&] {
    hit = HitInfo();
    hit.hit = 0, hit.flags[0] = 1;
    EXPECT_TRUE(scene->IntersectLine(hit, eye, eye + (helmet - eye).Normalized() * 9000));
    return std::make_pair(7 - int(-0.01f * hit.point.x), int(0.01f * hit.point.z));
  };
  EXPECT_EQ(pick(), std::make_pair(4, 1));
  board()->GetFigureAt(4, 1)->SetPosition(Vec3(0, -5000, 0));
  EXPECT_EQ(pick(), std::make_pair(4, 2)) << "the board's e3, beyond the pawn's place";
  EXPECT_NEAR(hit.point.y, contentgen::ArenaBoardHeight(GetParam()), 0.5f) << "the model's squares are the board's";
}

// Every arena moves with particles of its own; those lit by flames or glows light their points
// every frame. The per-frame event runs without an error.
TEST_P(ArenaScripts, ItsEffectsRunEveryFrameWithoutAScriptError) {
  ASSERT_EQ(boards.size(), 1u);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_GE(ArenaParticleSources(), 2u);
  const std::set<std::string> lit = {"moria", "icelava", "cave"};
  EXPECT_EQ(LightsOfOneUpdate() > 0, lit.count(GetParam()) == 1);
  EXPECT_EQ(ScriptErrors(), std::vector<std::string>{});
}

class ArenaScriptsWithoutEffects : public ArenaScripts {
 public:
  ArenaScriptsWithoutEffects() { specialEffects = 0; }
};

INSTANTIATE_TEST_SUITE_P(Built, ArenaScriptsWithoutEffects, ::testing::ValuesIn(contentgen::BuiltArenas()));

// With the special effects off in the options an arena keeps its scenery and board, but shows no
// particles, lights no point and hides the board's optional sparkle.
TEST_P(ArenaScriptsWithoutEffects, ItsOptionalEffectsStayOff) {
  for (int i = 0; i < 20; ++i) Frame();
  ASSERT_EQ(levels.size(), 1u);
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(ArenaParticleSources(), 0u);
  EXPECT_EQ(LightsOfOneUpdate(), 0u);
  EXPECT_FALSE(board()->GetSelector()->GetParticles(0)->IsRenderable());
  EXPECT_EQ(ScriptErrors(), std::vector<std::string>{});
}

// Two plies from a mate in one: the computer plays it, the game ends with Black's win, and the
// tornado the scripts raise wanders over White's half.
TEST_P(ArenaScripts, AnAutomaticBattlePlaysToMateAndRaisesTheTornado) {
  ASSERT_EQ(boards.size(), 1u);
  board()->ResetFigures();
  ASSERT_TRUE(Rest());
  for (const char* ply : {"f3", "e5", "g4"}) ASSERT_TRUE(Receive(ply)) << ply;
  board()->SetGameMode(kModeBattle);
  board()->SetBattleLevels(9, 0);
  ASSERT_TRUE(RunUntil([] { return CChessRecord::GetResult() != CChessRecord::kGameGoesOn; }, 3 * kRestFrames));
  ASSERT_TRUE(Rest());
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_EQ(CChessRecord::GetResult(), CChessRecord::kBlackWon);
  content_test::ExpectTornadoOverWhitesHalf(*scene);
  EXPECT_EQ(ScriptErrors(), std::vector<std::string>{});
}

// The island stands in the level's sea, without the optional effects, so that only the sea moves.
class OceanIsland : public ArenaScripts {
 public:
  OceanIsland() {
    specialEffects = 0;
    deviceWidth = 320, deviceHeight = 240;
  }
  std::string Level() const override { return "ocean"; }

  // The orbit camera's picture `distance` from the board's middle, `pitch` up and turned `yaw`
  // from behind White, after `frames` more frames of the scene (none: the same moment again).
  std::vector<D3DCOLOR> Picture(float pitch, float yaw, float distance, int frames) {
    // The main menu the started game opens with stands over the view.
    if (CGUIObject* menu = scene->GetGUIManager()->FindWindow("MainMenu")) menu->Hide(scene.get());
    const Vec3 eye = kBoardCentre + Vec3(std::cos(pitch) * std::sin(yaw), std::sin(pitch), -std::cos(pitch) * std::cos(yaw)) * distance;
    for (int i = 0; i < frames; ++i) {
      scene->Update(scene.get());
      scene->LookAt(eye, kBoardCentre, 0);
      scene->RenderFrame();
    }
    if (frames == 0) scene->RenderFrame();
    return BackBufferPixels(scene->GetDevice());
  }
  // Into the folder QOR_ARENA_PICTURES names, when it does, to be looked at.
  void Save(const std::vector<D3DCOLOR>& pixels, const std::string& name) const {
    const char* folder = std::getenv("QOR_ARENA_PICTURES");
    if (!folder) return;
    contentgen::Image image{int(deviceWidth), int(deviceHeight)};
    for (size_t i = 0; i < pixels.size(); ++i)
      image.At(int(i % deviceWidth), int(i / deviceWidth)) = {float(pixels[i] >> 16 & 0xFF) / 255, float(pixels[i] >> 8 & 0xFF) / 255,
                                                              float(pixels[i] & 0xFF) / 255, 1};
    std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary) << contentgen::EncodePng(image);
  }
};

// The board stands on its terrace above the sea, which rises and falls round the island and
// gathers foam: from the orbit's far and near eyes, high and low, the lower half of the picture
// (the board, its figures and the sand before them) is the same with the sea drawn and without,
// and the sea shows beyond, and moves.
TEST_F(OceanIsland, ABoardOnAnIslandAboveTheSeaThatMovesRoundIt) {
  qorWater* water = scene->GetLevelWater();
  ASSERT_NE(water, nullptr);
  ASSERT_TRUE(water->IsRenderable());
  ASSERT_EQ(water->GetSize(), 64);
  ASSERT_EQ(boards.size(), 1u);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(board()->GetOrigin().y, contentgen::ArenaBoardHeight("ocean"));
  // Every point of the island within the camera's orbit clears the sea's crests.
  std::vector<Vec3> land;
  for (float x = -1400; x <= 600; x += 40)
    for (float z = -600; z <= 1400; z += 40) {
      HitInfo hit;
      if (std::hypot(x - kBoardCentre.x, z - kBoardCentre.z) < 1000 &&
          levels.front()->IntersectLine(hit, Vec3(x, 300, z), Vec3(x, -300, z)))
        land.push_back(hit.point);
    }
  ASSERT_GT(land.size(), 1500u);
  float lowestLand = INFINITY, crest = -INFINITY, trough = INFINITY, foam = 0;
  for (const Vec3& p : land) lowestLand = std::min(lowestLand, p.y);
  // The crests and troughs of the surface as drawn, over two seconds of the scene.
  for (int step = 0; step < 40; ++step) {
    Picture(0.5225f, 0, 1000, 3);
    for (const Vec3& p : water->GetPositions()) crest = std::max(crest, p.y), trough = std::min(trough, p.y);
    for (float amount : water->GetFoamAmounts()) foam = std::max(foam, amount);
  }
  EXPECT_GT(lowestLand - crest, 2.0f) << "the sea keeps well below the island";
  EXPECT_GT(crest - trough, 0.5f) << "but rises and falls";
  EXPECT_GT(foam, 0.3f) << "and foams";

  long seaShown = 0, seaMoving = 0;
  struct View {
    const char* name;
    float pitch, yaw, distance;
  };
  for (const View& view : {View{"far", 0.5225f, 0, 1000}, View{"low", 0.1f, 1.2f, 1000}, View{"near", 0.4f, 3.1f, 200},
                           View{"top", 1.5f, 0, 1000}}) {
    ASSERT_TRUE(Lua("Water(\"enable\")"));
    const std::vector<D3DCOLOR> before = Picture(view.pitch, view.yaw, view.distance, 4);
    const std::vector<D3DCOLOR> after = Picture(view.pitch, view.yaw, view.distance, 20);
    // The same moment with the sea and without: nothing else moves meanwhile.
    scene->Pause();
    const std::vector<D3DCOLOR> withSea = Picture(view.pitch, view.yaw, view.distance, 2);
    ASSERT_TRUE(Lua("Water(\"disable\")"));
    const std::vector<D3DCOLOR> withoutSea = Picture(view.pitch, view.yaw, view.distance, 2);
    scene->Resume();
    Save(withSea, std::string("ocean_") + view.name), Save(withoutSea, std::string("ocean_") + view.name + "_nosea");
    const size_t half = size_t(deviceWidth) * deviceHeight / 2;
    // Where the sea would show through, a blue sea's colour stands in for the sand's or the board's.
    auto blue = [](D3DCOLOR c) { return int(c & 0xFF) > int(c >> 16 & 0xFF) + 40; };
    long sea = 0, through = 0;
    for (size_t i = 0; i < withSea.size(); ++i) {
      const bool differs = (withSea[i] & 0xFFFFFF) != (withoutSea[i] & 0xFFFFFF);
      if (i >= half) {
        through += differs && blue(withSea[i]) && !blue(withoutSea[i]);
      } else if (differs) {
        ++sea;
        ++seaShown;
        seaMoving += (before[i] & 0xFFFFFF) != (after[i] & 0xFFFFFF);
      }
    }
    EXPECT_EQ(through, 0) << view.name << ": no sea through the board, its figures or the sand";
    if (view.distance < 1000 || view.pitch > 1) continue;  // the board and the island fill these
    EXPECT_GT(sea, 1000) << view.name << ": the sea shows beyond the island";
  }
  EXPECT_GT(seaMoving, seaShown / 10) << "and moves";
}

// The island's nearer clip planes end with it: the next arena has the game's view again.
TEST_F(OceanIsland, TheNextArenaHasTheGamesViewAgain) {
  EXPECT_EQ(scene->GetNearPlane(), 30);
  ASSERT_TRUE(scene->LoadEmptyLevel("sands"));
  ASSERT_TRUE(scene->SwitchLevel("sands"));
  EXPECT_EQ(scene->GetFOV(), 70);
  EXPECT_EQ(scene->GetNearPlane(), 10);
  EXPECT_EQ(scene->GetFarPlane(), 10000);
}

}  // namespace
