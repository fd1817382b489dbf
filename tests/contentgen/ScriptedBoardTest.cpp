// The board's games once more with the figures played by the game's own scripts: the scene
// starts as the game does (scripts\Materials.lua and the shared scripts it runs), the figures
// load the generated models and animations, and their scripts drive them through the engine's
// functions on the scene's fixed frame time. Nothing is forced: every walk and fight must end
// by the scripts' doing, and no script may fail on the way.
#include <filesystem>
#include <string>
#include <vector>

#include "../core/BackBufferPixels.h"
#include "../frontend/BoardScenarios.h"
#include "ContentTestUtil.h"
#include "SceneScriptChecks.h"
#include "core/CSoundManager.h"

namespace {

// Every frame takes the scene's own frame time; nothing feeds it the wall clock.
constexpr float kFrameSeconds = 0.05f;
constexpr int kFramesPerDraw = 40;
constexpr const char* kScripts[] = {"scripts\\Materials.lua", "scripts\\common.lua", "scripts\\figures.lua",
                                    "scripts\\tornado.lua", "scripts\\arena.lua"};

class ScriptedBoardTest : public BoardFixture {
 public:
  void StartScripts() override {
    content_test::LinkRunFolders();
    std::filesystem::create_directory_symlink(QOR_DATA_DIR "/scripts", "scripts");
    scene->Start();
    for (const char* script : kScripts)
      EXPECT_EQ(content_test::LoggedCount(*scene, std::string(script) + ": executed ok"), 1) << script;
    ASSERT_FLOAT_EQ(scene->GetDT(), kFrameSeconds);
  }
  void SetUp() override {
    BoardFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(CreateOffscreenDevice(*scene, 80, 60));
    ASSERT_TRUE(scene->CreateDeviceObjectsAll());
    scene->SetFOVAndClipPlanes(70, 10, 10000);
    scene->LookAt(Vec3(-400, 700, -300), Vec3(-400, 10, 400), 0);
    // The scripts know the board as an arena's placing tells them.
    lua_State* state = scene->GetScriptSystem()->GetState();
    lua_pushnumber(state, ObjectToHandle(board));
    lua_setglobal(state, "CHESS_BOARD");
  }
  // Every two seconds of play the scene draws a frame, so that the figures' models are drawn in
  // whatever animation and model their scripts left them.
  void PlayScripts() override {
    if (++frames % kFramesPerDraw == 0) scene->RenderFrame();
  }
  // The longest action, a fight across the board, plays in well under 20 seconds.
  int RestFrames() const override { return static_cast<int>(20.0f / kFrameSeconds); }

  void TearDown() override {
    EXPECT_EQ(ScriptErrors(), std::vector<std::string>{});
    content_test::ExpectNoScriptFailures(*scene);
    BoardFixture::TearDown();
    delete CSoundManager::GetInstance();
  }

  int frames = 0;
};

TEST_F(ScriptedBoardTest, WholeGamesKeepEveryFigureOnItsPieceAfterEveryPly) {
  PlayAllGames(*this);
  if (HasFatalFailure()) return;
  PlayAgainstTheComputer(*this, 6);
}

TEST_F(ScriptedBoardTest, SpecialMovesWriteTheirParametersAndMessages) { PlaySpecialMoves(*this); }

TEST_F(ScriptedBoardTest, EachPromotionIsPlayedAtOnceWhenReceived) { PlayEachPromotion(*this); }

TEST_F(ScriptedBoardTest, SavedGameLoadsBackOntoTheFiguresWithThePromotedPawn) { SaveAndLoadWithPromotion(*this); }

TEST_F(ScriptedBoardTest, ANewGameOrALoadEndsAFightHalfPlayed) { InterruptAFight(*this); }

TEST_F(ScriptedBoardTest, AutomaticBattlePlaysToMateWithOneResultAndOneTornado) {
  PlayAutomaticBattle(*this);
  content_test::ExpectTornadoOverWhitesHalf(*scene);
}

// A level script that makes its own board sets no CHESS_BOARD.
TEST_F(ScriptedBoardTest, TheTornadoFindsTheLevelsBoardWithoutTheArenasGlobal) {
  const std::string line = "CHESS_BOARD = nil tornado_Start(0)";
  ASSERT_EQ(scene->GetScriptSystem()->RunBuffer(scene.get(), line.data(), line.size(), "end of game"), kScriptOk)
      << scene->GetScriptSystem()->GetLastError();
  content_test::ExpectTornadoOverWhitesHalf(*scene);
}

}  // namespace
