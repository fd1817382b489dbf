// What a level script, which may come with a downloaded arena, must not be able to break by
// calling the engine's own functions and libraries: objects freed while the engine is inside
// them, lists left with freed objects, numbers out of range, handles that come back, files
// outside the game or over its own, programs, memory and time without end.
// Each case runs the script lines in a loaded level and then frames of the scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "../core/HeapInUse.h"
#include "../render/ModelFixture.h"
#include "ScriptTestUtil.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/ObjectHandle.h"
#include "editor/CFloorGrid.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/CChessFigure.h"
#include "script/ScriptBounds.h"
#include "render/CMaterial.h"
#include "render/CParticleSource.h"
#include "render/CShadowCoverage.h"
#include "render/ParticleDefinition.h"
#include "script/ScriptPolicy.h"

namespace {

using ::testing::Contains;

// A closed box from -10 to 10 of the material "stone", with a helper on its top.
PMModel Box() {
  PMModel box;
  const Vec3 c[8] = {{-10, -10, -10}, {10, -10, -10}, {10, 10, -10}, {-10, 10, -10},
                     {-10, -10, 10},  {10, -10, 10},  {10, 10, 10},  {-10, 10, 10}};
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
  for (const auto& f : faces) AddQuad(box, c[f[0]], c[f[1]], c[f[2]], c[f[3]]);
  box.materials = {MakePMMaterial("stone", false)};
  box.helpers = {MakePMHelper("Point01", Vec3(0, 10, 0))};
  return box;
}

class ScriptLevelSafetyTest : public ScriptArenaTest {
 protected:
  void SetUp() override {
    ScriptArenaTest::SetUp();
    // The game's object brings the chess functions and the board's windows, as at the game's start.
    scene->SetGame(std::unique_ptr<CGameplay>(CreateGame(scene.get())));
    scene->Resume();
    WriteModel("models\\cube", Box());
    ParticleDefinition fountain;
    fountain.particlesPerSecond = 1000;
    WriteFile("ParticleSystems/fountain.psf", EncodeParticleDefinition(fountain));
  }

  // The script lines, which must run without an error.
  void Run(const std::string& lines) { ASSERT_EQ(Lua(lines), kScriptOk) << lines; }
  // A frame of the running game: the update, the render and the level requests after it.
  void Frame() {
    scene->Update(scene.get());
    scene->RenderFrame();
    scene->ProcessLevelRequests();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  CSceneObject* Object(const char* global) { return GlobalObject(host, global); }
  // A path beside the game's folder, reached from inside it as "../" and its name.
  std::filesystem::path Beside(const char* suffix) const {
    return root.parent_path() / (root.filename().string() + suffix);
  }
};

// The inserts that apply a level's pending lists at once, each called right after the object
// that raised the event was destroyed, with what it needs in place first.
struct Insert {
  const char* before;
  const char* call;
};
constexpr Insert kInserts[] = {
    {"", "InsertFlock()"},
    {"", "InsertMovableTris()"},
    {"", "InsertTreeCollider()"},
    {"", "AddGrid(0, 0, 0, 2, 2, 100, 'a', 'b')"},
    {"", "CreateTornado()"},
    {"", "CreateChessBoard(0, 0, 0, 100)"},
    {"AddGrid(0, 0, 0, 2, 2, 100, 'a', 'b') CreateGridEditor()", "EditorCmd('Load EditorMaps\\\\none.qorm') or 'ran'"},
    // More than the level's list has room for: the list the render pass walks moves.
    {"", "(function() for i = 1, 64 do InsertFlock() end return 64 end)()"},
};

TEST_F(ScriptLevelSafetyTest, AnObjectThatDestroysItselfInItsRenderEventAndInsertsGoesAtTheNextFrame) {
  for (const Insert& insert : kInserts) {
    Run(insert.before);
    Run(std::string("renders = 0 inserted = nil me = InsertObject('models\\\\cube') SetUpdateFunction(me, 'h') "
                    "InsertObject('models\\\\cube', 100) "
                    "function h_Render(o) renders = renders + 1 Destroy(o) inserted = ") +
        insert.call + " end");
    Frame();
    EXPECT_NE(Object("me"), nullptr) << insert.call << ": still drawn in its own frame";
    EXPECT_NE(GlobalText("inserted"), "nil") << insert.call;
    Frames(2);
    EXPECT_EQ(Object("me"), nullptr) << insert.call;
    EXPECT_EQ(Global("renders"), 1.0f) << insert.call;
  }
}

// The figures the board of the global "board" still lists after they left the level, found by
// address alone, so a script can ask in the middle of a frame without the board reading them.
int FiguresListedButGone(lua_State* state) {
  lua_getglobal(state, "board");
  auto* board = dynamic_cast<CChessBoard*>(HandleToObject(lua_tonumber(state, -1)));
  size_t gone = 0;
  for (int side = 0; side < 2 && board; ++side)
    gone += std::ranges::count_if(board->GetSide(side).figures, [](CChessFigure* figure) { return HandleToObject(ObjectToHandle(figure)) != figure; });
  lua_pushnumber(state, static_cast<lua_Number>(gone));
  return 1;
}

TEST_F(ScriptLevelSafetyTest, AFigureDestroyedInAnotherFiguresUpdateIsNeverReadAgain) {
  // The knights' updates look at the pawn on e2 every frame, before the board's own update, and
  // the status window's clocks ask the board about its figures first of all.
  lua_register(host->GetState(), "FiguresListedButGone", FiguresListedButGone);
  Run("listed = -1 board = CreateChessBoard(0, 0, 0, 100) Window('Game Status', 'show') pawn = GetFigure(4, 1) "
      "_G[GetUpdateFunction(GetFigure(6, 0)) .. '_Update'] = function(me) seen = GetFigure(4, 1) "
      "listed = math.max(listed, FiguresListedButGone()) "
      "if not done then done = 1 Destroy(GetFigure(4, 1)) InsertFlock() end end");
  ASSERT_NE(Object("pawn"), nullptr);
  Frames(3);
  EXPECT_EQ(Object("pawn"), nullptr);
  EXPECT_EQ(Global("seen"), 0.0f);
  EXPECT_NE(Object("board"), nullptr);
  // At every knight's update the board lists no figure the level deleted: reading a freed one
  // shows only under the sanitizers, a listed one in every build.
  EXPECT_EQ(Global("listed"), 0.0f);
}

TEST_F(ScriptLevelSafetyTest, AParticleSourceThatDestroysItselfInItsCreationFunctionGoesAtTheNextFrame) {
  Run("born = 0 p = InsertParticleSource('ParticleSystems\\\\fountain.psf', 0, 0, 0) SetCreationFunction(p, 'make') "
      "function make(x, y, z, w, h, a, vx, vy, vz, source) born = born + 1 "
      "if born == 1 then Destroy(source) InsertFlock() end return x, y, z, w, h, a, vx, vy, vz end");
  Frame();
  EXPECT_GT(Global("born"), 1.0f) << "the source goes on emitting in the frame it was destroyed in";
  EXPECT_NE(Object("p"), nullptr);
  Frames(2);
  EXPECT_EQ(Object("p"), nullptr);
}

TEST_F(ScriptLevelSafetyTest, AFlockDestroyedByItsMemberFunctionStillTakesTheMember) {
  Run("f = InsertFlock() bird = InsertObject('models\\\\cube') "
      "function member() Destroy(f) InsertMovableTris() return bird end Cmd(f, 'Add member')");
  EXPECT_NE(Object("f"), nullptr);
  Frames(2);
  EXPECT_EQ(Object("f"), nullptr);
  EXPECT_NE(Object("bird"), nullptr);
}

TEST_F(ScriptLevelSafetyTest, ALevelKeepsItsMaterialsWhateverAScriptDestroys) {
  // A material is an object of the level's, of kind 0 and without a name or a model, as the
  // level's wind is.
  Run("box = InsertObject('models\\\\cube') candidates = 0 "
      "for i = 0, NumObjects() - 1 do local o = ObjectAtIdx(i) "
      "if ClassID(o) == 0 and GetName(o) == '' and GetTemplate(o) == nil then candidates = candidates + 1 Destroy(o) end "
      "end");
  CLevel* level = scene->GetLevel();
  ASSERT_GE(level->GetNamedObjectCount(), 1u);
  ASSERT_GT(Global("candidates"), static_cast<float>(level->GetNamedObjectCount())) << "the wind too";
  Frames(3);
  for (size_t i = 0; i < level->GetNamedObjectCount(); ++i) {
    CSceneObject* material = level->GetNamedObjectAt(i);
    EXPECT_EQ(HandleToObject(ObjectToHandle(material)), material);
    EXPECT_TRUE(level->Holds(material));
  }
  EXPECT_NE(Object("box"), nullptr);
}

TEST_F(ScriptLevelSafetyTest, AnObjectOfAnotherLevelIsNoStaticObjectOfThisOne) {
  ASSERT_TRUE(scene->LoadEmptyLevel("other"));
  ASSERT_TRUE(scene->SwitchLevel("other"));
  Run("elsewhere = InsertObject('models\\\\cube')");
  ASSERT_TRUE(scene->SwitchLevel("arena"));
  Run("here = InsertObject('models\\\\cube', 0, -100, 0) "
      "others, own, game = SetAsStatic(elsewhere), SetAsStatic(here), SetAsStatic(GetGameplay())");
  EXPECT_EQ(Global("others"), 0.0f);
  EXPECT_EQ(Global("own"), 1.0f);
  EXPECT_EQ(Global("game"), 0.0f) << "no level's own";
  EXPECT_EQ(scene->GetLevel()->GetStaticObjects().size(), 1u);
  Run("console('kill level other')");
  Frame();
  EXPECT_EQ(Object("elsewhere"), nullptr);
  Run("MoveBody(20, 0, -100, 0, 0, -90, 0)");
  Frames(2);
}

TEST_F(ScriptLevelSafetyTest, ADestroyedObjectsHandleNeverNamesALaterObject) {
  Run("old = {} for i = 1, 20 do old[i] = InsertObject('models\\\\cube', i * 30) end "
      "for i = 1, 20 do Destroy(old[i]) end");
  Frame();
  Run("new = {} for i = 1, 20 do new[i] = InsertObject('models\\\\cube', i * 30) end "
      "same = 0 for i = 1, 20 do for j = 1, 20 do same = same + SameObjects(old[i], new[j]) "
      "if old[i] == new[j] then same = same + 1 end end end "
      "for i = 1, 20 do Destroy(old[i]) end");
  EXPECT_EQ(Global("same"), 0.0f);
  const size_t count = scene->GetLevel()->GetObjectCount();
  Frame();
  EXPECT_EQ(scene->GetLevel()->GetObjectCount(), count) << "destroying the old handles destroys none of the new";
  Run("alive = 0 for i = 1, 20 do if GetName(new[i]) then alive = alive + 1 end end");
  EXPECT_EQ(Global("alive"), 20.0f);
}

TEST_F(ScriptLevelSafetyTest, AnObjectDestroyedBeforeItJoinedTheLevelGoesAtTheNextFrame) {
  // Particle sources wait for the frame to join the level.
  Run("before = NumObjects() for i = 1, 500 do "
      "p = InsertParticleSource('ParticleSystems\\\\fountain.psf', 0, 0, 0) Destroy(p) end");
  Frame();
  EXPECT_EQ(Object("p"), nullptr);
  Run("after = NumObjects()");
  EXPECT_EQ(Global("after"), Global("before"));
}

TEST_F(ScriptLevelSafetyTest, ANameTakenFromAnObjectDestroyedInTheSameFrameNamesTheNewObject) {
  Run("old = InsertMovableTris() SetName(old, 'MovableTris')");
  Frame();
  Run("Destroy(old) new = InsertMovableTris() SetName(new, 'MovableTris')");
  Frame();
  CLevel* level = scene->GetLevel();
  ASSERT_NE(Object("new"), nullptr);
  // Broken car glass finds the falling triangles through the level's names alone.
  EXPECT_EQ(level->FindNamedObject("MovableTris"), Object("new"));
  Run("Destroy(new)");
  Frame();
  EXPECT_EQ(level->FindNamedObject("MovableTris"), nullptr);
}

TEST_F(ScriptLevelSafetyTest, SetGammaTakesAnyNumber) {
  struct Case {
    const char* gamma;
    WORD entry1, entry255;
  };
  // NaN keeps the ramp that 0.5 set; the ends of the range saturate.
  const Case cases[] = {{"0.5", 256, 65280},   {"0/0", 256, 65280}, {"1/0", 65535, 65535},
                        {"1e308", 65535, 65535}, {"-1/0", 0, 0},    {"-1e308", 0, 0},
                        {"2^31", 65535, 65535}};
  for (const Case& c : cases) {
    Run(std::string("SetGamma(") + c.gamma + ")");
    D3DGAMMARAMP ramp{};
    scene->GetDevice()->GetGammaRamp(&ramp);
    EXPECT_EQ(ramp.red[1], c.entry1) << c.gamma;
    EXPECT_EQ(ramp.blue[255], c.entry255) << c.gamma;
  }
  Frame();
}

TEST_F(ScriptLevelSafetyTest, TheFontSheetIsWrittenOnlyWhereNoFileStandsInsideTheGamesFolders) {
  const std::string notes = "14 bytes text\n";
  WriteFile("Docs/notes.txt", notes);
  Run("SetSetting('FontFile', 'Docs\\\\notes.txt') console('set level arena')");
  Frame();
  EXPECT_EQ(ReadFile("Docs/notes.txt"), notes);
  EXPECT_NE(scene->GetConsole()->GetFontTexture(), nullptr) << "the sheet is drawn all the same";
  const std::filesystem::path outside = Beside("_font_new.tga");
  Run("SetSetting('FontFile', '../" + outside.filename().string() + "') console('set level arena')");
  Frame();
  EXPECT_FALSE(std::filesystem::remove(outside)) << "written outside the game's folders";
  EXPECT_NE(scene->GetConsole()->GetFontTexture(), nullptr);
  Run("SetSetting('FontFile', 'Docs\\\\sheet.tga') console('set level arena')");
  Frame();
  EXPECT_GT(std::filesystem::file_size("Docs/sheet.tga"), 512u * 512u) << "a sheet where no file stood";
}

TEST_F(ScriptLevelSafetyTest, TheShadowCoverageSavesOnlyNewFilesAndCoverageFilesInsideTheGamesFolders) {
  const std::filesystem::path outside = Beside("_outside.bin");
  const std::filesystem::path absolute = root / "absolute.bin";
  struct Case {
    const char* name;
    std::filesystem::path disk;
    std::string standing;  // empty: no file
    bool replaced;
  };
  const Case cases[] = {
      {"models\\\\cube.pm", "models/cube.pm", ReadFile("models/cube.pm"), false},
      {"scripts\\\\figures.lua", "scripts/figures.lua", "-- the figures\n", false},
      {"CONFIG.INI", "Config.ini", "[Settings]\nGamma=1\n", false},
      {"EditorMaps\\\\map.qorm", "EditorMaps/map.qorm", "map", false},
      // A coverage file of another level's count is one all the same.
      {"old.bin", "old.bin", std::string("\x01\0\0\0\xff\xff\xff\xff", 8), true},
      {"coverage.bin", "coverage.bin", "", true},
  };
  for (const Case& c : cases)
    if (!c.standing.empty()) WriteFile(c.disk, c.standing);
  std::string saves = "InsertObject('models\\\\cube') c = InsertShadowCoverage() "
                      "Cmd(c, 'save ../" + outside.filename().string() + "') Cmd(c, 'save " + absolute.string() +
                      "') Cmd(c, 'save Saved\\\\..\\\\..\\\\up.bin')";
  for (const Case& c : cases) saves += std::string(" Cmd(c, 'save ") + c.name + "')";
  Run(saves);
  EXPECT_FALSE(std::filesystem::remove(outside)) << "written outside the game's folders";
  EXPECT_FALSE(std::filesystem::exists(absolute));
  EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "up.bin"));
  const auto vertices = static_cast<uint32_t>(static_cast<CShadowCoverage*>(Object("c"))->GetVertices().size());
  for (const Case& c : cases) {
    std::string now = ReadFile(c.disk);
    if (!c.replaced) {
      EXPECT_EQ(now, c.standing) << c.name;
      continue;
    }
    ASSERT_EQ(now.size(), 4 + 4 * vertices) << c.name;
    EXPECT_EQ(std::memcmp(now.data(), &vertices, 4), 0) << c.name;
  }
  Frame();
}

TEST_F(ScriptLevelSafetyTest, ScriptsReadAnyFileButWriteOnlyNewFilesInsideTheGamesFoldersAndRunNoProgram) {
  const std::string config = "[Settings]\nGamma=1\n";
  WriteFile("Config.ini", config);
  std::filesystem::create_directory("Saved Games");
  const std::filesystem::path outside = Beside("_io.txt");
  struct Case {
    std::string name, mode;
    bool opens;
  };
  const Case cases[] = {
      {"notes.txt", "w", true},
      {"notes.txt", "w", false},
      {"NOTES.TXT", "a", false},
      {"Config.ini", "w", false},
      {"Config.ini", "a+", false},
      {"Config.ini", "r+", false},
      {"models\\\\cube.pm", "wb", false},
      {"../" + outside.filename().string(), "w", false},
      {outside.string(), "a", false},
      {"Saved Games\\\\log.txt", "a", true},
  };
  for (const Case& c : cases) {
    Run("f, message = io.open('" + c.name + "', '" + c.mode + "') opened = f ~= nil if f then f:write('" + c.mode +
        "') f:close() end");
    EXPECT_EQ(GlobalText("opened"), c.opens ? "true" : "false") << c.name << " " << c.mode << ": " << GlobalText("message");
  }
  Run("outputs = pcall(io.output, 'Config.ini') io.output('out.txt') io.write('written') io.close() "
      "io.output(io.stdout) read = io.open('Config.ini'):read('*a') "
      "for line in io.lines('notes.txt') do lines = line end "
      "absent = (io.popen or io.tmpfile or os or require or package or loadlib) == nil");
  EXPECT_EQ(GlobalText("outputs"), "false");
  EXPECT_EQ(GlobalText("read"), config);
  EXPECT_EQ(GlobalText("lines"), "w");
  EXPECT_EQ(GlobalText("absent"), "true");
  EXPECT_FALSE(std::filesystem::remove(outside)) << "written outside the game's folders";
  EXPECT_EQ(ReadFile("Config.ini"), config);
  EXPECT_EQ(ReadFile("notes.txt"), "w");
  EXPECT_EQ(ReadFile("Saved Games/log.txt"), "a");
  EXPECT_EQ(ReadFile("out.txt"), "written");
  Frame();
}

TEST_F(ScriptLevelSafetyTest, NoFileIsWrittenWhereASymbolicLinkInsideTheGamesFoldersLeads) {
  const std::filesystem::path outside = Beside("_linked");
  std::filesystem::create_directories(outside / "deeper");
  std::filesystem::create_directories("scripts");
  std::filesystem::create_directories("Saved");
  std::filesystem::create_directory_symlink(outside, "scripts/link");
  std::filesystem::create_directory_symlink(root / "Saved", "scripts/saved");
  Run("InsertObject('models\\\\cube') c = InsertShadowCoverage() "
      "f = io.open('scripts/link/new.txt', 'w') viaLink = f ~= nil "
      "f = io.open('SCRIPTS\\\\Link\\\\deeper\\\\new.txt', 'w') viaDeeper = f ~= nil "
      "viaOutput = pcall(io.output, 'scripts/link/out.txt') "
      "Cmd(c, 'save scripts\\\\link\\\\coverage.bin') "
      "SetSetting('FontFile', 'scripts\\\\link\\\\sheet.tga') console('set level arena')");
  Frame();
  EXPECT_EQ(GlobalText("viaLink"), "false");
  EXPECT_EQ(GlobalText("viaDeeper"), "false");
  EXPECT_EQ(GlobalText("viaOutput"), "false");
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(outside))
    if (entry.is_regular_file()) written.push_back(entry.path().filename().string());
  EXPECT_THAT(written, ::testing::IsEmpty()) << "written outside the game's folders";
  std::filesystem::remove_all(outside);
  // A link that stays inside them is a folder of the game like any other.
  Run("f = io.open('scripts/saved/new.txt', 'w') f:write('kept') f:close()");
  EXPECT_EQ(ReadFile("Saved/new.txt"), "kept");
}

// Lua's io closes a file with the C function it finds in the file's environment, and runs a
// userdata's __gc in the collector, where no hook counts the time.
TEST_F(ScriptLevelSafetyTest, NoLibraryFunctionReachesTheEnvironmentsOrMetatablesOfTheLibrarysFiles) {
  const char* const refused[] = {
      "debug.setfenv(io.stdout, {}) io.stdout:close()",
      "f = io.open('doomed.txt', 'w') debug.setfenv(f, {__close = GetTime}) f = nil collectgarbage()",
      "setfenv(io.stdout, {})",
      "setfenv(io.open, {})",
      "debug.getmetatable(io.stdout).__gc = function() while true do end end",
      "getmetatable(io.stdout).__gc = function() while true do end end",
      "io.stdout.__index.__gc = function() while true do end end",
      "newproxy(true)",
      "debug.getregistry()",
  };
  for (const char* script : refused) EXPECT_EQ(Lua(script), kScriptRunError) << script;
  // What a script can reach in their place is its own.
  Run("getfenv(io.open).__close = GetTime getfenv(1).__gc = GetTime "
      "f = io.open('after.txt', 'w') f:write('whole') closed = f:close() f = io.open('gone.txt', 'w') f = nil "
      "collectgarbage() io.write('')");
  EXPECT_EQ(GlobalText("closed"), "true");
  EXPECT_EQ(ReadFile("after.txt"), "whole");
  Frames(2);
}

// Whether this process has a child, ended or not; one that ended is collected.
bool hasAChild() {
  errno = 0;
  return waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
}

TEST_F(ScriptLevelSafetyTest, WinExecRunsNoProgramByAnyRouteAScriptHas) {
  const std::string exec = R"(WinExec('sh -c "id > ran.txt"'))";
  auto writing = [&exec](const char* file) {
    return std::string("local f = io.open('") + file + "', 'w') f:write([[" + exec + "]], '\\n') f:close() ";
  };
  struct Route {
    const char* name;
    std::string script;
    std::string typed;
    bool startsAgain;
  };
  const Route routes[] = {
      {"its own call", exec, "", false},
      {"a console line it sends", "console([[" + exec + "]])", "", false},
      {"a file it wrote and runs", writing("scripts/ran.lua") + "console('run scripts\\\\ran.lua')", "", false},
      {"a file it wrote and loads", writing("scripts/loaded.lua") + "dofile('scripts/loaded.lua')", "", false},
      {"an autoexec.cfg it made, at the next start", writing("autoexec.cfg"), "", true},
      {"a line the player types", "", exec, false},
  };
  std::filesystem::create_directories("scripts");
  while (waitpid(-1, nullptr, 0) > 0) {
  }
  for (const Route& route : routes) {
    Run(route.script);
    if (!route.typed.empty()) Typed(route.typed);
    if (route.startsAgain) console->ExecFile("autoexec.cfg", false, scene.get());
    Frame();
    std::vector<std::string> log = NewLog();
    EXPECT_EQ(std::ranges::count(log, std::string("WinExec: scripts run no program")), 1) << route.name;
    EXPECT_FALSE(hasAChild()) << route.name;
  }
  EXPECT_FALSE(std::filesystem::exists("ran.txt"));
}

// Every engine function in the state, the game's own chess functions too, by name.
std::map<std::string, const EngineFunction*> engineFunctionsOf(lua_State* state) {
  std::map<std::string, const EngineFunction*> functions;
  lua_pushnil(state);
  while (lua_next(state, LUA_GLOBALSINDEX)) {
    lua_pop(state, 1);
    if (lua_type(state, -1) != LUA_TSTRING) continue;
    std::string name = lua_tostring(state, -1);
    if (const EngineFunction* entry = EngineEntry(state, name.c_str())) functions[name] = entry;
  }
  return functions;
}

// A call with an argument of each declared kind.
std::string callOf(const EngineFunction& function) {
  std::string call = std::string(function.name) + "(";
  for (const ArgSpec& arg : function.args) {
    if (arg.kind == ArgKind::kEnd || arg.kind == ArgKind::kRest) break;
    bool text = arg.kind == ArgKind::kText || arg.kind == ArgKind::kOptText;
    call += std::string(call.back() == '(' ? "" : ", ") + (text ? "'x'" : "0");
  }
  return call + ")";
}

TEST_F(ScriptLevelSafetyTest, EveryFunctionThatReachesBeyondTheSceneIsRuledOnAndARefusedOneRunsNot) {
  // A function marked later joins this table, which says what was ruled for it.
  const std::map<std::string, uint8_t> marked = {
      {"WinExec", kReachProgram},        {"SetSetting", kReachSettingsFile}, {"ReadRegistry", kReachRegistry},
      {"WriteRegistry", kReachRegistry}, {"console", kReachConsole},         {"Cmd", kReachFileWrite},
  };
  const std::map<std::string, const EngineFunction*> functions = engineFunctionsOf(host->GetState());
  ASSERT_EQ(functions.size(), CountEngineFunctions() + 6) << "the chess functions of the game";
  for (const auto& [name, mark] : marked) {
    ASSERT_TRUE(functions.contains(name)) << name;
    EXPECT_EQ(functions.at(name)->reach, mark) << name;
  }
  int refusedRows = 0;
  NewLog();
  for (const auto& [name, function] : functions) {
    if (function->reach == kReachScene) continue;
    EXPECT_TRUE(marked.contains(name)) << name << " reaches beyond the scene: rule on it here";
    for (unsigned kind = 1; kind <= 0x80; kind <<= 1) {
      if (function->reach & kind)
        EXPECT_NE(DecideReach(static_cast<uint8_t>(kind)).rule, ReachRule::kUndecided) << name;
    }
    const char* refusal = RefusalOf(*function);
    if (!refusal) continue;
    ++refusedRows;
    std::string call = callOf(*function);
    Run("results = select('#', " + call + ")");
    EXPECT_EQ(Global("results"), 0.0f) << call;
    EXPECT_EQ(NewLog(), std::vector<std::string>{name + ": " + refusal}) << call;
  }
  EXPECT_GE(refusedRows, 1);
  // A kind nobody ruled on is refused all the same.
  static const EngineFunction unruled{"Unruled", nullptr, {}, 0x80};
  EXPECT_EQ(DecideReach(0x80).rule, ReachRule::kUndecided);
  ASSERT_NE(RefusalOf(unruled), nullptr);
  RegisterEngineFunction(host->GetState(), unruled);
  Run("Unruled()");
  EXPECT_EQ(NewLog(), std::vector<std::string>{std::string("Unruled: ") + RefusalOf(unruled)});
  Frame();
}

// A chunk that states `constants` constants and ends before the first, as the precompiled form
// of this Lua writes it.
std::string chunkStating(uint32_t constants) {
  std::string chunk("\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00", 12);
  auto put = [&chunk](uint64_t value, size_t bytes) { chunk.append(reinterpret_cast<const char*>(&value), bytes); };
  put(0, 8);           // no source name
  put(0, 8);           // lines defined
  put(0x02020000, 4);  // no upvalues or parameters, vararg flag 2, stack size 2
  put(1, 4);           // one instruction: RETURN
  put(0x0080001E, 4);
  put(constants, 4);
  return chunk;
}

TEST_F(ScriptLevelSafetyTest, AScriptThatAsksForMoreThanTheCapGetsAnErrorAndTheGameGoesOn) {
  // Past the cap: a precompiled level script of 44 bytes, and a script that fills a table with
  // tables of more than 32 bytes each.
  const auto constants = static_cast<uint32_t>(CScriptSystem::kMemoryCap / 8);
  std::string chunk = chunkStating(constants);
  ASSERT_EQ(chunk.size(), 44u);
  WriteFile("scripts/arena_s.luab", chunk);
  WriteFile("scripts/fill.lua",
            "local t = {} for i = 1, " + std::to_string(CScriptSystem::kMemoryCap / 32) + " do t[i] = {} end");
  Run("console('set level arena')");
  Frame();
  Run("console('run scripts\\\\fill.lua')");
  const std::string cap = std::to_string(CScriptSystem::kMemoryCap >> 20);
  std::vector<std::string> log = NewLog();
  for (const char* name : {"scripts\\arena_s.lua", "scripts\\fill.lua"})
    EXPECT_THAT(log, Contains(std::string(name) + ": out of memory, scripts may hold " + cap + " MB"));
  // The refused script's garbage is collected: the next script has room.
  Run("after = {} for i = 1, 100000 do after[i] = {i} end");
  Frames(2);
}

// What scripts make in the engine meets its bound in one run of a loop: the calls past it make
// nothing, and the console has one line about it, whatever the number of calls.
TEST_F(ScriptLevelSafetyTest, WhatScriptsMakeInTheEngineStopsAtItsBoundWithOneLine) {
  struct Case {
    const char* loop;
    const char* line;
    std::function<size_t()> made;
    size_t bound;
  };
  CLevel* level = scene->GetLevel();
  const std::string objects = std::to_string(kScriptLevelObjects + 100);
  const std::string sources = std::to_string(kScriptParticleSources + 100);
  const Case cases[] = {
      {"for i = 1, {sources} do InsertParticleSource('ParticleSystems/fountain.psf') end",
       "Scripts may make no more particle sources", [] { return CParticleSource::GetLiveCount(); },
       kScriptParticleSources},
      {"bones = InsertObject('models\\\\cube') local s = string.rep('y', 2^20) "
       "for i = 1, 200 do AddBoneTrans(bones, s .. i) AddRecalcHierarchy(bones, s .. i, 'x') end",
       "Scripts may keep no more text on objects",
       [&] {
         auto* bones = Object("bones")->AsTemplateObject();
         return bones->GetBoneTransforms().size() + bones->GetTemplate()->GetRecalcPairs().size();
       },
       2 * (kScriptKeptTextBytes >> 20)},
      {"cloth = InsertObject('models\\\\cube') CP_enable(cloth, 1) local s = string.rep('c', 2^20) "
       "for i = 1, 200 do CP_addParticle(cloth, s .. i) CP_addBone(cloth, s .. i) end "
       "for i = 1, 100000 do CP_addCollisionObject(cloth, cloth) end",
       nullptr,
       [&] {
         auto* cloth = Object("cloth")->AsTemplateObject();
         const CConstraintParticles& system = cloth->GetConstraintParticles();
         return system.GetParticles().size() + system.GetBones().size() + system.GetCollisionObjects().size() / 1024;
       },
       2 * (kScriptKeptTextBytes >> 20)},
      {"local o = GetGameplay() local s = string.rep('x', 2^20) "
       "for i = 1, 100 do SetString(o, 'k' .. i, s) SetName(o, s .. i) end "
       "for i = 1, 100000 do GetNumber(o, 'n' .. i) GetString(o, 's' .. i) GetVector(o, 'v' .. i) end",
       nullptr, [] { return KeptText::GetTotal(); }, kScriptKeptTextBytes},
      {"for i = 1, 10000 do SetSetting('setting' .. i, 'on') end", "Scripts may make no more settings",
       [&] { return scene->GetSettingCount(); }, kScriptSettings},
      {"SetSetting('long', string.rep('x', 100000)) SetKeyName(65, string.rep('k', 100000)) "
       "local long = string.rep('m', 2^20) for i = 1, 20 do InsertObject(long .. i) AddFlare(0, 0, 0, 10, long .. i) end",
       "Scripts may give a name, a file's, a setting's or a key's, of no more than",
       [&] {
         // A file that cannot be loaded is named in a console line.
         size_t longest = 0;
         for (const std::string& line : console->GetLines()) longest = std::max(longest, line.size());
         return scene->GetSetting("long").size() + console->GetKeyName(65).size() + longest;
       },
       kScriptNameLength},
      {"for i = 1, 10000 do Material('block' .. i, 'diffuse', 1, 1, 1, 1) end", "Scripts may make no more materials",
       [&] { return scene->GetMaterialCount(); }, kScriptMaterials},
      {"for i = 1, 20 do AddGrid(0, 0, 0, 1024, 1024, 100, 'editor\\\\grid_top', 'editor\\\\grid_side') end",
       "Scripts may make no more floor grid cells",
       [&] {
         size_t cells = 0;
         for (CSceneObject* grid : level->CollectFloorGrids())
           cells += size_t{grid->AsFloorGrid()->GetColumns()} * grid->AsFloorGrid()->GetRows();
         return cells;
       },
       kScriptGridCells},
      {"shape = InsertObject('models\\\\cube') "
       "for i = 1, 1200 do SetTemplate(shape, 'models\\\\' .. string.rep('.\\\\', i) .. 'cube') end",
       "Warning: no more models are loaded", [&] { return scene->GetTemplateCount(); }, qorScene::kMaxTemplates},
      // Last: the cases before insert objects of their own.
      {"for i = 1, {objects} do InsertObject('models\\\\cube') end", "Scripts may make no more objects: a level holds",
       [&] { return level->GetObjectCount() + level->GetPendingAdditionCount(); }, kScriptLevelObjects},
  };
  for (const Case& c : cases) {
    std::string loop = c.loop;
    for (const auto& [name, count] : {std::pair{"{objects}", objects}, std::pair{"{sources}", sources}})
      if (size_t at = loop.find(name); at != std::string::npos) loop.replace(at, std::strlen(name), count);
    // Twice: a later run is refused as well, and says nothing more.
    Run(loop);
    Run(loop);
    EXPECT_LE(c.made(), c.bound) << c.loop;
    const std::vector<std::string> log = NewLog();
    // The line of a bound met once in this level already.
    if (!c.line) continue;
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const std::string& line) { return line.find(c.line) != std::string::npos; }),
              1)
        << c.line;
  }
}

// A definition a script wrote itself may ask for bursts no machine holds.
TEST_F(ScriptLevelSafetyTest, ParticleSourcesOfAnyDefinitionHoldNoMoreParticlesThanTheBound) {
  ParticleDefinition burst;
  burst.initialBurst = 32767;
  burst.particlesPerSecond = CParticleSource::kMaxParticlesPerSecond;
  WriteFile("ParticleSystems/burst.psf", EncodeParticleDefinition(burst));
  Run("for i = 1, 20 do InsertParticleSource('ParticleSystems/burst.psf') end");
  EXPECT_LE(CParticleSource::GetLiveParticleCount(), CParticleSource::kMaxLiveParticles);
  Frame();
  EXPECT_LE(CParticleSource::GetLiveParticleCount(), CParticleSource::kMaxLiveParticles);
  EXPECT_GT(CParticleSource::GetLiveParticleCount(), CParticleSource::kMaxLiveParticles / 2) << "they emit";
  Run("for i = 0, NumObjects() - 1 do RemoveAllParticles(ObjectAtIdx(i)) end");
  EXPECT_LT(CParticleSource::GetLiveParticleCount(), CParticleSource::kMaxLiveParticles / 2);
}

// The engine's copy of a text that the cap refuses to take into Lua is let go all the same.
TEST_F(ScriptLevelSafetyTest, TextsRefusedAtTheCapLeaveTheEnginesHeapAsItWas) {
  constexpr size_t kText = size_t{8} << 20;
  Run("big = string.rep('a', " + std::to_string(kText) + ")");
  // As the settings file may give it. Lua keeps one copy of each string: the setting's is none
  // the script holds.
  scene->SetSetting("big", std::string(kText, 'a') + 's');
  // Scripts fill their memory up to the cap, leaving no garbage that would make room.
  Lua("hog = {} while true do hog[#hog + 1] = string.rep(tostring(#hog), 2^18) end");
  Lua("local t = hog while true do local n = {} t[1] = n t = n end");
  const std::string refusals =
      "refused = 0 for i = 1, 20 do "
      "if not pcall(GetLine, big, 0, 1, 2^30) then refused = refused + 1 end "
      "if not pcall(GetSetting, 'big') then refused = refused + 1 end end";
  Run(refusals);
  ASSERT_EQ(Global("refused"), 40.0f) << "every text was refused";
  const size_t before = HeapInUse();
  Run(refusals);
  EXPECT_EQ(Global("refused"), 40.0f);
  EXPECT_LT(HeapInUse(), before + kText);
  Run("hog = nil collectgarbage() line = GetLine(big, 0, 1, 2^30) setting = GetSetting('big')");
  Run("same = (#line >= #big and setting == big .. 's') and 1 or 0");
  EXPECT_EQ(Global("same"), 1.0f) << "with room, the texts arrive whole";
}

TEST_F(ScriptLevelSafetyTest, AScriptThatNeverReturnsIsStoppedAndTheGameGoesOn) {
  WriteFile("scripts/forever.lua", "while true do end");
  struct Case {
    const char* script;
    const char* typed;
    std::string stopped;
  };
  const std::string afterRun = std::string(": stopped, still running after ") +
                               std::to_string(static_cast<int>(CScriptSystem::kSecondsPerRun)) + " seconds";
  // An event shares its frame's time, which runs out first.
  const std::string afterFrame = std::string(": stopped, the frame's scripts still running after ") +
                                 std::to_string(static_cast<int>(CScriptSystem::kSecondsPerFrame * 1000)) + " ms";
  // The update takes the hook away if it can, and catches the error it is stopped with.
  const Case cases[] = {
      {"if debug.sethook then debug.sethook() end "
       "function gui_Update() while true do pcall(function() while true do end end) end end",
       "", "gui_Update" + afterFrame},
      {"me = InsertObject('models\\\\cube') SetUpdateFunction(me, 'spin') function spin_Render() while true do end end",
       "", "spin_Render" + afterFrame},
      {"", "run scripts\\forever.lua", "scripts\\forever.lua" + afterRun},
  };
  for (const Case& c : cases) {
    Run(c.script);
    if (*c.typed) Typed(c.typed);
    Frame();
    EXPECT_THAT(NewLog(), Contains(c.stopped));
    // An event that was stopped is called no more: the next frames go on at their pace.
    Frames(2);
    for (const std::string& line : NewLog()) EXPECT_EQ(line.find(": stopped"), std::string::npos) << line;
  }
}

TEST_F(ScriptLevelSafetyTest, BoxAndRadiusOfAnEditorTileAreThoseOfTheTileAsDrawn) {
  Run("plain = InsertObject('models\\\\cube') AddGrid(0, 0, 0, 4, 4, 100, 'a', 'b') CreateGridEditor() "
      "AddEditorCategory('Stones') AddObjectInEditorCategory('Stones', 'models\\\\cube') "
      "for i = 0, NumObjects() - 1 do local o = ObjectAtIdx(i) "
      "if GetTemplate(o) == 'models\\\\cube' and SameObjects(o, plain) == 0 then tile = o end end "
      "x0, y0, z0, x1, y1, z1 = GetBox(tile) px0, py0, pz0, px1, py1, pz1 = GetBox(plain) "
      "r, pr = GetRadius(tile), GetRadius(plain) hx, hy, hz = GetHelper(tile) tx, ty, tz = GetPosition(tile)");
  ASSERT_NE(Object("tile"), nullptr);
  EXPECT_NEAR(Global("x1") - Global("x0"), 10 * (Global("px1") - Global("px0")), 1e-2f);
  EXPECT_NEAR(Global("y1") - Global("y0"), 10 * (Global("py1") - Global("py0")), 1e-2f);
  EXPECT_NEAR(Global("r"), 10 * Global("pr"), 1e-2f);
  EXPECT_NEAR(Global("y1"), Global("hy"), 1e-2f) << "the box ends at the top helper, as drawn";
  Frame();
}

}  // namespace

TEST_F(ScriptLevelSafetyTest, NamesThatLoadNothingAreRememberedOnlyUpToABound) {
  const size_t bound = qorScene::kMaxDataFaults;
  const std::string fill = "for i = 1, " + std::to_string(bound + 500) + " do InsertObject('models\\\\none' .. i) end";
  Run(fill);
  EXPECT_LE(scene->GetDataFaultCount(), bound);
  Run("me = InsertObject('models\\\\cube') for i = 1, 500 do SetTemplate(me, 'models\\\\other' .. i) end");
  EXPECT_LE(scene->GetDataFaultCount(), bound);
  auto told = [&](const std::string& model) {
    int count = 0;
    for (const std::string& line : logLines(*console)) count += line == "Warning: Can't load template [" + model + "]";
    return count;
  };
  // The first names stay told once; a name past the bound is told each time it is asked for.
  int before = told("models\\none1");
  Run("InsertObject('models\\\\none1') InsertObject('models\\\\none1')");
  EXPECT_EQ(told("models\\none1"), before);
  before = told("models\\late");
  Run("InsertObject('models\\\\late') InsertObject('models\\\\late')");
  EXPECT_EQ(told("models\\late"), before + 2);
}

// Whatever resident size a long churn shows, the heap the engine holds stays level.
TEST_F(ScriptLevelSafetyTest, FlocksMadeAndDestroyedLeaveTheHeapAsItWas) {
  constexpr int kFlocks = 2000;
  auto churn = [&] {
    for (int batch = 0; batch < kFlocks / 200; ++batch) {
      Run("for i = 1, 200 do Destroy(InsertFlock()) end");
      Frames(2);
    }
    Run("collectgarbage()");
  };
  churn();
  const size_t before = HeapInUse();
  for (int round = 0; round < 3; ++round) churn();
  EXPECT_LT(HeapInUse(), before + 3 * kFlocks * 64);
}
