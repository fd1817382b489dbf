// The game object: the windows it builds, the orbit camera, the fade-out after a game, the music,
// and what it and its windows do when the board goes with its level.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "../core/SoundTestUtil.h"
#include "GameTestUtil.h"
#include "core/CComboMap.h"
#include "core/CTemplateObject.h"
#include "core/ObjectHandle.h"
#include "frontend/CChatWindow.h"
#include "frontend/CChessBoardWindow.h"
#include "frontend/CDragTool.h"
#include "frontend/CFader.h"
#include "frontend/CGameMenuWindow.h"
#include "frontend/CGameStatusWindow.h"
#include "gui/CGUIMenuItem.h"
#include "frontend/CTarvanePromote.h"
#include "frontend/board/CChessFigure.h"
#include "platform/win32/InputState.h"
#include "platform/win32/VirtualKeys.h"
#include "script/CScriptSystem.h"

namespace {

constexpr float kPi = 3.14159265f;

class GameObjectTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    AddDefaultCombos(*scene->GetCombos());
  }
  // A level whose script places the board, entered as a game start enters it.
  void StartArena(const std::string& extraScript = "") {
    // The extra script comes first in the level's script, so what it inserts is already there when
    // the board is created.
    WriteFile("scripts/arena.lua", extraScript + "CreateChessBoard(0, 0, 0, 100)\n");
    // A failed ASSERT leaves this helper alone: the failure is recorded, but the test that called
    // it runs on.
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    // The switch is a request that a running frame carries out, which is why two frames pass
    // before the board is looked for.
    scene->RequestSwitchLevel("arena");
    scene->Resume();
    Frame();
    Frame();
    ASSERT_NE(LevelBoard(), nullptr);
  }
  // The point the camera orbits. Distances of the eye are measured from here.
  Vec3 Centre() const {
    return Vec3(CTarvaneGame::kBoardCentreX, CTarvaneGame::kBoardCentreY, CTarvaneGame::kBoardCentreZ);
  }
};

TEST_F(GameObjectTest, BuildsEachWindowOnceEvenWhenMadeAgain) {
  const char* once[] = {"DragTool",  "Fader",   "LoadingBanner", "CreditsWindow",        "TutorialWindow",
                        "CTarvaneOptions", "PromoteWindow", "NetworkGame", "HostGame", "JoinGame",
                        "CTarvaneErrorMessage", "MainMenu", "NewGame", "Quit", "GameMenu", "SaveGame",
                        "LoadGame", "EndGame", "ChessBoard", "Captured", "Game Status"};
  // Adds one for each window of that name in the gui's own list, so a window built twice shows as
  // 2 even if the second hides the first.
  auto count = [&](const char* name) {
    long n = 0;
    for (CGUIObject* window : gui->GetWindows()) n += window->name == name;
    return n;
  };
  StartGame();  // a display restart makes the game object again, the windows stay
  for (const char* name : once) EXPECT_EQ(count(name), 1) << name;
  // These two names are shared by two windows each, so the right count after the rebuild is 2, not
  // 1.
  EXPECT_EQ(count("LOGO"), 2);
  EXPECT_EQ(count("Chat"), 2);
  EXPECT_TRUE(Shown("MainMenu"));
  EXPECT_TRUE(Shown("LOGO"));
  EXPECT_TRUE(scene->IsPaused()) << "the menu runs over a paused scene";
  // At least once rather than exactly once, since the game object is made more than once here.
  EXPECT_GE(Count("Network initialized, here is last error: No error"), 1);
  EXPECT_GE(Count("Using localization file 'Language\\English.txt'"), 1);
  // The fader lies above the logo and under the windows made after it.
  const auto& windows = gui->GetWindows();
  // Gives the index in the window list, where a later window lies higher. With two windows of one
  // name it is the first one's index. A missing name gives the list's size and would pass as the
  // highest, but the counts above have already shown that these names exist.
  auto place = [&](const char* name) {
    return std::find_if(windows.begin(), windows.end(), [&](CGUIObject* w) { return w->name == name; }) -
           windows.begin();
  };
  EXPECT_LT(place("DragTool"), place("LOGO"));
  EXPECT_LT(place("LOGO"), place("Fader"));
  EXPECT_LT(place("Fader"), place("MainMenu"));
}

TEST_F(GameObjectTest, TheSettingsBecomeScriptGlobals) {
  // The settings have to be in place before StartGame, because the globals are filled while the
  // game object is built.
  scene->SetSetting("Detail", "0.75");
  scene->SetSetting("SpecialFX", "off");
  scene->SetSetting("FastMovement", "nonsense");
  scene->SetSetting("SoundVolume", "0.4");
  scene->SetSetting("MusicVolume", "0.3");
  StartGame();
  CScriptSystem* scripts = scene->GetScriptSystem();
  EXPECT_FLOAT_EQ(scripts->GetGlobalNumber("DETAIL"), 0.75f);
  EXPECT_EQ(scripts->GetGlobalNumber("SPECIALFX"), 0.0f);
  EXPECT_EQ(scripts->GetGlobalNumber("FASTMOVEMENT"), 0.0f) << "an unknown word keeps the default";
  EXPECT_FLOAT_EQ(scripts->GetGlobalNumber("SOUNDVOLUME"), 0.4f);
  EXPECT_FLOAT_EQ(scripts->GetGlobalNumber("MUSICVOLUME"), 0.3f);
}

// The drag tool's x and y are the angles in steps of 0.0025 radians: y = -209 is about -0.52, or
// 30 degrees down, and x = 1256 is 3.14, half a turn from x = 0. At distance 1000 the eye is then
// about 500 above the centre and 866 to one side of it, so with the centre at z = 400 it ends at z
// = -466 or 1266.
TEST_F(GameObjectTest, TheOrbitCameraSettlesWhereItsAnglesAndDistanceSay) {
  struct Case {
    const char* name;
    int32_t x, y;
    // The player's colour adds its own half turn: the same x = 1256 ends behind White with no
    // board or with two players, but behind Black when the player has Black.
    std::optional<ChessGameMode> mode;  // none: no board
    Vec3 eye;
  };
  const Case cases[] = {
      {"behind White", 1256, -209, std::nullopt, {-400, 510, -466}},
      {"behind Black", 0, -209, std::nullopt, {-400, 510, 1266}},
      {"the player has Black", 1256, -209, kModePlayerBlack, {-400, 510, 1266}},
      {"behind White in a game", 1256, -209, kModeTwoPlayers, {-400, 510, -466}},
  };
  StartArena();
  auto* automatic = dynamic_cast<CGUIMenuItem*>(gui->FindWindow("AUTOMATICCAMERA"));
  ASSERT_NE(automatic, nullptr);
  automatic->checked = false;  // no circling while idle
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.mode) {
      LevelBoard()->SetGameModeOnly(*c.mode);
      game->SetBoard(LevelBoard());
    } else {
      game->SetBoard(nullptr);
    }
    game->GetDragTool()->x = c.x;
    game->GetDragTool()->y = c.y;
    // The camera eases towards its target, so it gets 300 updates of 0.05 seconds, 15 seconds in
    // all, to come to rest.
    for (int i = 0; i < 300; ++i) {
      game->Update(scene.get());
      // Only the game is updated here, not the scene, so the board does not link itself as it does
      // in a full frame and the test renews the link by hand.
      if (c.mode) game->SetBoard(LevelBoard());
    }
    EXPECT_NEAR(game->GetEye().x, c.eye.x, 3.0f);
    EXPECT_NEAR(game->GetEye().y, c.eye.y, 3.0f);
    EXPECT_NEAR(game->GetEye().z, c.eye.z, 3.0f);
    EXPECT_NEAR(scene->GetCameraPosition().z, c.eye.z, 3.0f) << "the scene's camera follows";
  }
}

// The pitch is y times 0.0025, kept between -1.5462527 and -0.09817477. Setting y back as well
// matters for the next drag: without it the mouse would first have to undo the whole overshoot
// before the view moved.
TEST_F(GameObjectTest, ThePitchStaysBetweenItsLimitsAndTheDragToolIsSetBack) {
  scene->Resume();
  CDragTool* dragTool = game->GetDragTool();
  dragTool->y = 0;
  Frame();
  // The upper limit divided by 0.0025 is -39.27, cut to the whole number -39.
  EXPECT_EQ(dragTool->y, -39);
  dragTool->y = -5000;
  Frame();
  // The lower limit divided by 0.0025 is -618.5, cut to -618.
  EXPECT_EQ(dragTool->y, -618);
  for (int i = 0; i < 300; ++i) Frame();
  // -618 gives -1.545, just inside the lower limit, so the camera rests on the value of y and not
  // on the limit itself.
  EXPECT_NEAR(game->GetPitch(), -618 * 0.0025f, 1e-4f);
  EXPECT_GE(game->GetPitch(), -1.5462527f);
  dragTool->y = 40;
  for (int i = 0; i < 300; ++i) Frame();
  // Here it is the other way round: -39 gives -0.0975, still a little above the upper limit, so
  // the pitch is held in every frame and rests on the limit.
  EXPECT_NEAR(game->GetPitch(), -0.09817477f, 1e-4f);
}

// The wheel and keys move a target at once, and the distance itself eases after it. A wheel step
// is worth 100, a key 50 for each frame it is held.
TEST_F(GameObjectTest, TheWheelAndKeysMoveTheCameraBetween200And1000) {
  scene->Resume();
  // More steps than the way from 1000 down to 200 needs, so the last ones have to stop at the
  // lower limit.
  for (int i = 0; i < 12; ++i) Frame(kMouseWheelUp);
  EXPECT_EQ(game->GetDistanceTarget(), 200.0f);
  Frame(kMouseWheelDown);
  EXPECT_EQ(game->GetDistanceTarget(), 300.0f);
  RecordKey(VK_NEXT, VK_NEXT, true);
  // Three frames with the key down add 150, from 300 to 450.
  Frames(3);
  RecordKey(VK_NEXT, VK_NEXT, false);
  EXPECT_EQ(game->GetDistanceTarget(), 450.0f);
  RecordKey(VK_ADD, VK_ADD, true);
  // Thirty frames would add 1500 to the 450; the target stops at 1000.
  Frames(30);
  RecordKey(VK_ADD, VK_ADD, false);
  EXPECT_EQ(game->GetDistanceTarget(), 1000.0f);
  RecordKey(VK_SUBTRACT, VK_SUBTRACT, true);
  Frames(2);
  RecordKey(VK_SUBTRACT, VK_SUBTRACT, false);
  EXPECT_EQ(game->GetDistanceTarget(), 900.0f);
  // Twenty seconds for the distance to catch up with its target.
  for (int i = 0; i < 400; ++i) Frame();
  EXPECT_NEAR(game->GetDistance(), 900.0f, 1.0f);
}

TEST_F(GameObjectTest, AWallOfTheLevelPullsTheEyeInFrontOfItAndNeverPastTheCentre) {
  // A wall across the view from behind White, 693 units from the board's centre along the view.
  WriteTwoSidedQuad("models\\wall", Vec3(-1200, -100, -200), Vec3(400, -100, -200), Vec3(400, 1200, -200),
                    Vec3(-1200, 1200, -200));
  // The backslashes are escaped twice, once for C++ and once for Lua, so the model's name ends up
  // with a single one. The name "level" lets the test find the wall again below.
  StartArena("local w = InsertObject(\"models\\\\wall\", 0, 0, 0)\nSetName(w, \"level\")\n");
  game->ResetCamera(false);
  for (int i = 0; i < 60; ++i) Frame();
  const float seen = (game->GetEye() - Centre()).Length();
  // The wall stands at z = -200, 600 from the centre along z. The view slopes by 30 degrees,
  // covering 866.03 of z in 1000 units, so it meets the wall after 692.8. The eye stops 20 short
  // of that, at 672.8.
  EXPECT_NEAR(seen, 1000.0f * 600.0f / 866.03f - 20.0f, 2.0f);

  // The same wall right next to the centre: the eye comes near it, never up to it or through it.
  CSceneObject* level = scene->FindObject("level");
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level->AsTemplateObject(), nullptr);
  // Moves the wall to z = 395, 5 from the centre or about 5.8 along the view. Taking the usual 20
  // off that gives -14.2, which would put the eye on Black's side of the centre.
  level->AsTemplateObject()->SetLocalMatrix(Matrix4().Translation(0.0f, 0.0f, 595.0f));
  for (int i = 0; i < 60; ++i) {
    Frame();
    const Vec3 eye = game->GetEye();
    // An eye exactly on the centre has no direction to look in, and normalizing a zero vector
    // gives NaN. The finite check and the least distance of 0.5 guard against this.
    ASSERT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z));
    ASSERT_GE((eye - Centre()).Length(), 0.5f);
    ASSERT_LT(eye.z, Centre().z) << "still on White's side";
  }
}

TEST_F(GameObjectTest, TheAutomaticCameraCirclesAfterEightIdleSeconds) {
  // The main menu leaves the scene paused, so the idle time is counted only after this.
  scene->Resume();
  auto* box = dynamic_cast<CGUIMenuItem*>(gui->FindWindow("AUTOMATICCAMERA"));
  ASSERT_NE(box, nullptr);
  box->checked = true;
  const int32_t x0 = game->GetDragTool()->x;
  // 155 frames of 0.05 seconds are 7.75 seconds; the ten that follow bring it to 8.25. Circling
  // shows as a falling x of the drag tool.
  Frames(155);  // not quite 8 seconds
  EXPECT_EQ(game->GetDragTool()->x, x0);
  Frames(10);
  EXPECT_LT(game->GetDragTool()->x, x0);
  EXPECT_EQ(game->GetNumber("autocamera"), 1.0f);
  // Taken before the mouse moves, so even the frame that notices the mouse may not turn the camera
  // any further. The frames after it are far fewer than another eight idle seconds.
  const int32_t circling = game->GetDragTool()->x;
  MoveMouse(100, 100);
  Frame();
  Frames(5);
  EXPECT_EQ(game->GetDragTool()->x, circling) << "the mouse stops it";
}

TEST_F(GameObjectTest, AGamesEndFadesOutAndReturnsToTheMenuSoonerOnEscape) {
  StartArena();
  ShowWindow(scene.get(), "MainMenu", false);
  ShowWindow(scene.get(), "LOGO", false);
  game->SetFadeOutCountdown(30.0f);
  // Five of the thirty seconds pass, and the fader is still on its clear side: the screen darkens
  // only in the last two seconds.
  WallFrames(100, 0.05);
  EXPECT_TRUE(game->GetFader()->fadingIn);
  ReleaseEscape();
  Frame();
  // Exactly 2, since a plain Frame does not move the wall clock that the countdown follows. While
  // a countdown runs, Escape shortens it and leaves the in-game menu closed.
  EXPECT_FLOAT_EQ(game->GetFadeOutCountdown(), 2.0f) << "cut to 2 seconds";
  EXPECT_FALSE(Shown("GameMenu"));
  // Takes the countdown to 1.95, under the two seconds in which the fader works.
  WallFrames(1, 0.05);
  EXPECT_FALSE(game->GetFader()->fadingIn);
  ReleaseEscape();  // a second later
  Frame();
  // ReleaseEscape moves the clock on by a second, so 1.95 becomes 0.95. Another cut to 2 would
  // have made the wait longer.
  EXPECT_NEAR(game->GetFadeOutCountdown(), 0.95f, 1e-3f) << "in the last two seconds nothing changes";
  // One second, just more than the 0.95 left.
  WallFrames(20, 0.05);
  EXPECT_TRUE(Shown("MainMenu"));
  EXPECT_TRUE(Shown("LOGO"));
  EXPECT_EQ(scene->GetLevel(), nullptr);
  EXPECT_EQ(game->GetFadeOutCountdown(), 0.0f);
  EXPECT_TRUE(game->GetFader()->fadingIn);
}

// The tornado after a mate can slow a frame to a few a second, and the window may be in the
// background, where no frame runs: the wait before the menu is half a minute of the wall clock.
TEST_F(GameObjectTest, TheWaitAfterAGameIsHalfAMinuteOfWallTimeHoweverSlowTheFrames) {
  const struct {
    const char* name;
    int frames;
    double seconds;  // each
  } cases[] = {{"four frames a second", 120, 0.25}, {"the window away", 1, 30.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded anew for each case, because the end of the case before has taken the level away.
    StartArena();
    // Hidden first, so that finding it shown later proves the countdown brought it back.
    ShowWindow(scene.get(), "MainMenu", false);
    game->SetFadeOutCountdown(30.0f);
    WallFrames(c.frames - 1, c.seconds);
    // The clock counts microseconds. With four frames a second, 119 frames make 29.75 seconds and
    // this adds 0.249, so 29.999 have passed; the 2 milliseconds below go over the 30.
    win32::AdvanceClock(static_cast<uint64_t>(c.seconds * 1e6) - 1000);
    Frame();
    EXPECT_FALSE(Shown("MainMenu")) << "a millisecond early";
    EXPECT_NE(scene->GetLevel(), nullptr);
    WallFrames(1, 0.002);
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_EQ(scene->GetLevel(), nullptr);
  }
}

// Frames can run a countdown down to exactly nothing.
TEST_F(GameObjectTest, ACountdownThatEndsOnExactlyNothingReturnsToTheMenu) {
  StartArena();
  ShowWindow(scene.get(), "MainMenu", false);
  // 0.5 and 0.25 are exact in binary, so two frames leave a true 0 with no rounding. A countdown
  // of 0 also means that none is running, so the frame that reaches it has to act at once.
  game->SetFadeOutCountdown(0.5f);
  WallFrames(2, 0.25);
  EXPECT_TRUE(Shown("MainMenu"));
  EXPECT_EQ(scene->GetLevel(), nullptr);
}

TEST_F(GameObjectTest, EscapeOpensTheInGameMenuOverThePausedScene) {
  ReleaseEscape();
  Frame();
  EXPECT_FALSE(Shown("GameMenu")) << "no level: the main menu";
  StartArena();
  ReleaseEscape();
  Frame();
  EXPECT_TRUE(Shown("GameMenu"));
  EXPECT_TRUE(scene->IsPaused());
  // The last window in the list lies on top, above the windows that were already open.
  EXPECT_EQ(gui->GetWindows().back()->name, "GameMenu");
  ReleaseEscape();
  Frame();
  EXPECT_FALSE(Shown("GameMenu")) << "its own key closes it";
  EXPECT_FALSE(scene->IsPaused());
}

TEST_F(GameObjectTest, ReturningToTheMenuClosesEveryWindowOfTheGame) {
  StartArena();
  for (const char* name : {"ChessBoard", "Captured", "Game Status", "Chat", "PromoteWindow", "GameMenu",
                           "SaveGame", "LoadGame", "EndGame"})
    ShowWindow(scene.get(), name, true);
  game->ReturnToMainMenu(scene.get());
  Frame();
  for (const char* name : {"ChessBoard", "Captured", "Game Status", "Chat", "PromoteWindow", "GameMenu",
                           "SaveGame", "LoadGame", "EndGame"})
    EXPECT_FALSE(Shown(name)) << name;
  EXPECT_TRUE(Shown("MainMenu"));
  EXPECT_EQ(scene->GetLevel(), nullptr);
  // Leaving a level and unloading it are separate requests, so having no current level does not
  // yet prove that the arena was unloaded.
  EXPECT_EQ(scene->GetLevelState("arena"), CLevel::kNotLoaded) << "the arena's level is gone";
}

TEST_F(GameObjectTest, ALevelUnloadedUnderOpenWindowsLeavesNoLinkToItsBoard) {
  StartArena();
  CChessBoard* board = LevelBoard();
  Frame();  // the board links itself
  auto* boardWindow = gui->FindWindow<CChessBoardWindow>("ChessBoard");
  auto* promote = gui->FindWindow<CTarvanePromote>("PromoteWindow");
  ASSERT_EQ(boardWindow->board, board);
  ASSERT_EQ(game->GetBoard(), board);
  // Gives the promotion window a board and a pawn to hold, a link it would otherwise have only
  // while a promotion waits.
  promote->SetPendingMove(board, board->GetFigureAt(4, 1), {});
  for (const char* name : {"ChessBoard", "Captured", "Game Status", "GameMenu"}) ShowWindow(scene.get(), name, true);
  scene->RequestUnloadLevel("arena");
  scene->RequestSwitchLevel("empty");
  // Called directly instead of through a frame, so the links checked next were cut by the
  // unloading itself and not by some later update of a window.
  scene->ProcessLevelRequests();
  EXPECT_EQ(game->GetBoard(), nullptr);
  EXPECT_EQ(boardWindow->board, nullptr);
  EXPECT_EQ(game->GetDragTool()->board, nullptr);
  EXPECT_EQ(gui->FindWindow<CGameMenuWindow>("GameMenu")->board, nullptr);
  EXPECT_EQ(promote->board, nullptr);
  EXPECT_EQ(gui->FindWindow<CGameStatusWindow>("Game Status")->board, nullptr);
  // Frames, clicks on the 3D scene and the script functions then touch nothing that went.
  scene->Resume();
  Frames(3);
  Click(400, 300);
  Click(400, 300, true);
  ASSERT_EQ(scene->GetScriptSystem()->RunBuffer(scene.get(), "x = GetFigure()", 15, nullptr), kScriptOk);
  EXPECT_EQ(scene->GetScriptSystem()->GetGlobalNumber("x"), 0.0f);
}

TEST_F(GameObjectTest, AFigureAScriptDestroysIsForgottenByItsBoard) {
  StartArena();
  CChessBoard* board = LevelBoard();
  CChessFigure* pawn = board->GetFigureAt(4, 1);
  ASSERT_NE(pawn, nullptr);
  // A script knows an object by its handle, so the pawn's handle is written into the call as a
  // number.
  const std::string destroy = "Destroy(" + std::to_string(ObjectToHandle(pawn)) + ")";
  ASSERT_EQ(scene->GetScriptSystem()->RunBuffer(scene.get(), destroy.data(), destroy.size(), nullptr), kScriptOk);
  Frames(3);
  EXPECT_EQ(board->GetFigureAt(4, 1), nullptr);
  EXPECT_EQ(board->GetSide(0).figures.size(), 15u);
  // The board must not go on waiting for a figure that is gone, or it would not become idle again.
  EXPECT_TRUE(board->IsIdle(scene.get()));
  board->ResetFigures();  // the start position is placed without the missing pawn
  Frames(2);
  EXPECT_EQ(board->GetFigureAt(4, 1), nullptr);
  // The neighbouring pawn stands on its square, so the reset went on past the missing one.
  EXPECT_NE(board->GetFigureAt(3, 1), nullptr);
}

TEST_F(GameObjectTest, AChatHistoryFilledAThousandTimesKeepsOnlyItsLines) {
  auto* chat = gui->FindWindow<CChatWindow>("Chat");
  ASSERT_NE(chat, nullptr);
  for (int round = 0; round < 1000; ++round) {
    // The text contains a %s on purpose: used as a format string, it would make the chat read an
    // argument that nobody passed.
    for (int line = 0; line < 3; ++line) chat->AddLine(scene.get(), "a line %s of chat", 0xFFFFFFFF);
    chat->ClearHistory();
  }
  chat->AddLine(scene.get(), "the last", 0xFFFFFFFF);
  EXPECT_EQ(chat->GetLineCount(), 1u);
}

// A process that has ended: its number names no running process.
pid_t endedProcess() {
  const pid_t child = fork();
  // _exit, not exit, so the child runs none of the test program's exit handlers and does not flush
  // its buffered output a second time.
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child keeps its process number and would still pass for an
  // existing process.
  waitpid(child, nullptr, 0);
  return child;
}

// A run killed while it wrote leaves its temporaries; the next start removes those and nothing
// else: no file of another name or folder, no temporary of a process that runs (this one, or
// another copy of the game in the same folder), no ".part" younger than a save takes.
TEST_F(GameObjectTest, AStartRemovesWhatAKilledRunLeftAndNothingElse) {
  namespace fs = std::filesystem;
  const std::string ended = std::to_string(endedProcess()), running = std::to_string(getpid()),
                    another = std::to_string(getppid());
  // The first rows go and the rest stay. A ".tmp" name carries the number of its writer, so it
  // goes as soon as that process has ended, however new it is. A ".part" carries no number, so
  // only its age tells. The near misses each break one part of the pattern: the file's name or
  // folder, the counter at the end, a number with a leading zero, or text after it.
  const struct {
    std::string path;
    bool old;
    bool removed;
  } files[] = {
      {"Config.ini.tmp" + ended + ".0", false, true},
      {"quenmar/registry.txt.tmp" + ended + ".2", false, true},
      {"EditorMaps/castle.qorm.tmp" + ended + ".3", false, true},
      {"sands.gcf.tmp" + ended + ".14", false, true},
      {"Saved Games/killed.pgn.part", true, true},
      {"Saved Games/killed.pgn.tmp" + ended + ".5", false, true},
      {"Config.ini.tmp" + running + ".0", false, false},
      {"Config.ini.tmp" + another + ".1", false, false},
      {"Saved Games/saving.pgn.part", false, false},
      {"Config.ini", true, false},
      {"Saved Games/killed.pgn", true, false},
      {"Saved Games/notes.part", true, false},
      {"Saved Games/killed.pgn.part.bak", true, false},
      {"notes.txt.tmp" + ended + ".0", false, false},
      {"Config.ini.tmp" + ended, false, false},
      {"Config.ini.tmp0" + ended + ".0", false, false},
      {"Config.ini.tmpx.0", false, false},
      {"Config.ini.tmp" + ended + ".0.bak", false, false},
      {"EditorMaps/castle.txt.tmp" + ended + ".0", false, false},
      {"Textures/sands.gcf.tmp" + ended + ".0", false, false},
  };
  for (const auto& file : files) {
    WriteFile(file.path, "kept");
    if (file.old) fs::last_write_time(file.path, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  // Old enough and rightly named, but a folder, so it has to stay.
  fs::create_directories("Saved Games/folder.pgn.part");
  fs::last_write_time("Saved Games/folder.pgn.part", fs::file_time_type::clock::now() - std::chrono::hours(1));
  // Points the user's configuration folder at the test's own, so the start finds the registry
  // temporary written above. It must be set before StartGame, which does the removing.
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  StartGame();
  unsetenv("XDG_CONFIG_HOME");
  for (const auto& file : files) EXPECT_EQ(fs::exists(file.path), !file.removed) << file.path;
  EXPECT_TRUE(fs::is_directory("Saved Games/folder.pgn.part"));
}

class GameMusicTest : public sound_test::LoopbackSound {
 protected:
  void SetUp() override {
    LoopbackSound::SetUp();
    // The track and the volumes must be there before the game is created, as the game takes its
    // settings while it is built.
    WriteFile("CD/0.ogg", sound_test::OggBytes(11025, 2, sound_test::Tone(11025, 2.0f, 2)));
    scene->SetSetting("MusicVolume", "0.5");
    scene->SetSetting("SoundVolume", "1");
    scene->SetGame(std::unique_ptr<CGameplay>(CreateGame(scene.get())));
    game = GetTarvaneGame(scene.get());
  }
  // Owned by the scene, which received it in SetGame; this is only a view of it.
  CTarvaneGame* game = nullptr;
};

TEST_F(GameMusicTest, TheMusicStartsASecondAfterTheGameAndAgainAfterEachReturnToTheMenu) {
  for (int i = 0; i < 19; ++i) game->Update(scene.get());
  EXPECT_EQ(manager->FindSound("CDMUSIC0"), nullptr) << "0.95 s";
  game->Update(scene.get());
  // Twenty updates make one second only up to rounding, so one more makes sure that the second has
  // passed.
  game->Update(scene.get());
  ASSERT_NE(manager->FindSound("CDMUSIC0"), nullptr);
  // The music's own gain under the CD line's volume, both the music volume.
  EXPECT_NEAR(SourceFloat("CDMUSIC0", AL_GAIN), 0.25f, 1e-3f);
  EXPECT_EQ(SourceInt("CDMUSIC0", AL_SOURCE_STATE), AL_PLAYING);
  // The first half second is rendered and dropped, so the loudness is measured on music that is
  // well under way.
  Render(0.5f);
  EXPECT_GT(sound_test::Rms(Render(0.2f)), 0.01f) << "heard";
  for (int i = 0; i < 100; ++i) game->Update(scene.get());
  // The 0.7 seconds rendered so far have moved the play position on, so a fresh start shows as a
  // smaller offset.
  const ALint before = SourceInt("CDMUSIC0", AL_SAMPLE_OFFSET);
  game->ReturnToMainMenu(scene.get());
  game->Update(scene.get());
  EXPECT_LT(SourceInt("CDMUSIC0", AL_SAMPLE_OFFSET), before) << "started again";
}

}  // namespace
