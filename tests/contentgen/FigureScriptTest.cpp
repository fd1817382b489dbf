// The figure scripts against the board's side of the figure protocol, on a stand-in for the
// engine (FigureStage.lua): every walk and fight ends in mode 0, victims end in mode 3 and
// hidden before their attacker is idle, and promotions switch the model and write "promoted".
#include <gtest/gtest.h>
#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>
#include <lua5.1/lualib.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979;
constexpr int kFrameLimit = 30 * 20;  // the longest action plays in well under 20 s

const char* const kWhiteModels[] = {"pawn", "dwarf", "pegasus", "elf", "queen", "king"};
const char* const kBlackModels[] = {"skeleton", "golem", "werewolf", "vampire", "witch", "necromancer"};

class FigureScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.reset(luaL_newstate());
    luaL_openlibs(lua.get());
    Load(QOR_SCRIPT_TESTS_DIR "/FigureStage.lua");
    Load(QOR_DATA_DIR "/scripts/common.lua");
    Load(QOR_DATA_DIR "/scripts/figures.lua");
    Load(QOR_DATA_DIR "/scripts/tornado.lua");
  }
  void TearDown() override { EXPECT_EQ(Text("table.concat(Stage.errors, '\\n')"), ""); }

  void Load(const char* path) { ASSERT_EQ(luaL_dofile(lua.get(), path), 0) << lua_tostring(lua.get(), -1); }
  void Run(const std::string& code) {
    ASSERT_EQ(luaL_dostring(lua.get(), code.c_str()), 0) << code << ": " << lua_tostring(lua.get(), -1);
  }
  double Number(const std::string& expression) {
    Run("return " + expression);
    double value = lua_tonumber(lua.get(), -1);
    lua_settop(lua.get(), 0);
    return value;
  }
  std::string Text(const std::string& expression) {
    Run("return tostring(" + expression + ")");
    std::string value = lua_tostring(lua.get(), -1);
    lua_settop(lua.get(), 0);
    return value;
  }
  bool Truth(const std::string& expression) { return Number("(" + expression + ") and 1 or 0") == 1; }

  // A figure object held in the Lua global of its name.
  void Figure(const std::string& name, const std::string& model, int side, int file, int rank) {
    Run(name + " = Stage.AddFigure('" + name + "', '" + model + "', " + std::to_string(side) + ", " +
        std::to_string(file) + ", " + std::to_string(rank) + ")");
    Run("Stage.Frame()");  // the first update, as a figure gets before any move
  }
  std::string Field(const std::string& figure, const std::string& field) {
    return "Stage.objects[" + figure + "]." + field;
  }
  void ExpectAtRest(const std::string& figure, int file, int rank) {
    EXPECT_EQ(Number("GetNumber(" + figure + ", 'mode')"), 0) << figure;
    EXPECT_TRUE(Truth(Field(figure, "renderable"))) << figure;
    EXPECT_NEAR(Number(Field(figure, "x")), -800 + (file + 0.5) * 100, 0.01) << figure;
    EXPECT_NEAR(Number(Field(figure, "y")), 0, 0.01) << figure;
    EXPECT_NEAR(Number(Field(figure, "z")), (rank + 0.5) * 100, 0.01) << figure;
    EXPECT_NEAR(Number(Field(figure, "yaw")), Number("GetNumber(" + figure + ", 'default_angle')"), 1e-6) << figure;
    EXPECT_EQ(Text(Field(figure, "animationName")), "idle") << figure;
  }
  // Fallen by its own script: struck, dead and sunk into the ground before it was hidden.
  void ExpectFallen(const std::string& figure) {
    EXPECT_EQ(Number("GetNumber(" + figure + ", 'mode')"), 3) << figure;
    EXPECT_FALSE(Truth(Field(figure, "renderable"))) << figure;
    EXPECT_TRUE(Truth(Field(figure, "played.hit")) && Truth(Field(figure, "played.die"))) << figure;
    EXPECT_LT(Number(Field(figure, "minY")), -40) << figure;
  }
  // Frames the board waits until it is idle again, checking on the way that it never sees
  // idle figures while the victim still stands.
  int PlayUntilIdle() { return int(Number("Stage.RunUntilIdle(" + std::to_string(kFrameLimit) + ")")); }

  std::unique_ptr<lua_State, void (*)(lua_State*)> lua{nullptr, lua_close};
};

TEST_F(FigureScripts, EveryModelWalksToItsSquareAndRestsFacingTheEnemy) {
  for (int side = 0; side < 2; ++side)
    for (const char* model : side == 0 ? kWhiteModels : kBlackModels) {
      SCOPED_TRACE(model);
      Figure("walker", model, side, 4, 1);
      Run("Stage.WalkTo(walker, 4, 3)");
      Run("Stage.Frame()");
      EXPECT_EQ(Text(Field("walker", "animationName")), "walk");
      EXPECT_NEAR(Number(Field("walker", "yaw")), 0, 1e-6);  // towards +z, whichever side
      EXPECT_GT(PlayUntilIdle(), 10);
      ExpectAtRest("walker", 4, 3);
      EXPECT_NEAR(Number(Field("walker", "yaw")), side == 1 ? kPi : 0, 1e-6);
    }
}

// A walker's steps sound as its feet meet the board, at the start of each half of the walk's
// round (12 of the stand-in's 24 frames), whatever its pace; a leaping knight keeps a beat.
TEST_F(FigureScripts, StepsSoundAsTheFeetLand) {
  Run("steps = {} PlayAction = function(action) table.insert(steps, action .. ' ' .. Stage.objects[walker].frame) end");
  for (const char* model : {"pawn", "golem", "queen"}) {
    SCOPED_TRACE(model);
    Figure("walker", model, 0, 3, 1);
    Run("steps = {} Stage.WalkTo(walker, 3, 3)");
    ASSERT_GT(PlayUntilIdle(), 0);
    const int count = int(Number("#steps"));
    // 200 units at 70 to 100 a second play 60 to 86 frames of the walk.
    EXPECT_GE(count, 4);
    EXPECT_LE(count, 7);
    for (int i = 1; i <= count; ++i) {
      const std::string step = Text("steps[" + std::to_string(i) + "]");
      ASSERT_EQ(step.rfind("step ", 0), 0u) << step;
      EXPECT_LT(std::fmod(std::stod(step.substr(5)), 12.0), 2.0) << step;
    }
  }
  Figure("walker", "werewolf", 0, 1, 0);
  Run("steps = {} Stage.WalkTo(walker, 2, 2)");
  ASSERT_GT(PlayUntilIdle(), 0);
  EXPECT_GE(Number("#steps"), 2);
}

TEST_F(FigureScripts, OnlyTheKnightsLeaveTheGround) {
  for (const char* model : {"pegasus", "werewolf", "queen"}) {
    Figure("walker", model, 0, 1, 0);
    Run("Stage.WalkTo(walker, 2, 2)");
    ASSERT_GT(PlayUntilIdle(), 0);
    double top = Number(Field("walker", "maxY"));
    if (std::string(model) == "queen") EXPECT_EQ(top, 0) << model;
    else EXPECT_GT(top, 40) << model;
  }
}

TEST_F(FigureScripts, EveryModelFellsEveryVictimBeforeTakingItsSquare) {
  for (int i = 0; i < 6; ++i)
    for (int side = 0; side < 2; ++side) {
      const char* attacker = side == 0 ? kWhiteModels[i] : kBlackModels[i];
      const char* victim = side == 0 ? kBlackModels[(i + 1) % 6] : kWhiteModels[(i + 2) % 6];
      SCOPED_TRACE(std::string(attacker) + " takes " + victim);
      Figure("attacker", attacker, side, 3, 3);
      Figure("victim", victim, 1 - side, 5, 5);
      Run("Stage.AttackTo(attacker, victim, 5, 5)");
      Run("seenStanding = false");
      int frames = 0, struck = -1, hidden = -1;
      while (frames++ < kFrameLimit && !Truth("Stage.Idle()")) {
        Run("Stage.Frame()");
        // The moment the board sees idle figures, the victim must be off the board.
        Run("if Stage.Idle() and Stage.objects[victim].renderable then seenStanding = true end");
        if (struck < 0 && Number("GetNumber(victim, 'mode')") == 3) struck = frames;
        if (hidden < 0 && !Truth(Field("victim", "renderable"))) hidden = frames;
      }
      EXPECT_LT(frames, kFrameLimit);
      EXPECT_FALSE(Truth("seenStanding"));
      // It falls by itself, long before its attacker would give up waiting and take it off.
      EXPECT_GT(struck, 0);
      EXPECT_LT(hidden - struck, 30 * 4);
      ExpectFallen("victim");
      EXPECT_TRUE(Truth(Field("attacker", "played.attack")));
      ExpectAtRest("attacker", 5, 5);
      // Dead and hidden, it stays so.
      Run("Stage.RunFrames(60)");
      ExpectFallen("victim");
    }
}

TEST_F(FigureScripts, CastlingRookWaitsForTheKingAndStepsAside) {
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    int rank = side == 0 ? 0 : 7;
    Figure("king", side == 0 ? "king" : "necromancer", side, 4, rank);
    Figure("rook", side == 0 ? "dwarf" : "golem", side, 7, rank);
    Run("SetNumber(rook, 'castling', 1); SetString(rook, 'castling_figure', 'king')");
    Run("Stage.WalkTo(king, 6, " + std::to_string(rank) + "); Stage.WalkTo(rook, 5, " + std::to_string(rank) + ")");
    Run("Stage.RunFrames(5)");
    EXPECT_NEAR(Number(Field("rook", "x")), -50, 0.01);  // still waiting on h
    ASSERT_GT(PlayUntilIdle(), 0);
    ExpectAtRest("king", 6, rank);
    ExpectAtRest("rook", 5, rank);
    EXPECT_EQ(Number("GetNumber(rook, 'castling')"), 0);
    double start = (rank + 0.5) * 100;
    if (side == 0) EXPECT_LT(Number(Field("rook", "minZ")), start - 20);
    else EXPECT_GT(Number(Field("rook", "maxZ")), start + 20);
  }
}

TEST_F(FigureScripts, EnPassantFellsThePawnBesideAndTakesTheSquareBehind) {
  Figure("taker", "pawn", 0, 4, 4);
  Figure("passer", "skeleton", 1, 3, 4);
  Run("SetNumber(taker, 'enpassant', 1); Stage.AttackTo(taker, passer, 3, 5)");
  ASSERT_GT(PlayUntilIdle(), 0);
  ExpectFallen("passer");
  ExpectAtRest("taker", 3, 5);
  EXPECT_EQ(Number("GetNumber(taker, 'enpassant')"), 0);
}

TEST_F(FigureScripts, PromotionSwitchesTheModelAndWritesPromoted) {
  const struct {
    const char* piece;
    const char* whiteModel;
    const char* blackModel;
  } cases[] = {{"queen", "queen", "witch"}, {"rook", "dwarf", "golem"}, {"knight", "pegasus", "werewolf"},
               {"bishop", "elf", "vampire"}};
  for (const auto& c : cases)
    for (int side = 0; side < 2; ++side)
      for (bool capture : {false, true}) {
        SCOPED_TRACE(std::string(c.piece) + (side ? " black" : " white") + (capture ? " by capture" : ""));
        std::string expected = side == 0 ? c.whiteModel : c.blackModel;
        int from = side == 0 ? 6 : 1, to = side == 0 ? 7 : 0;
        Figure("pawn", side == 0 ? "pawn" : "skeleton", side, 2, from);
        if (capture) {
          Figure("guard", side == 0 ? "golem" : "dwarf", 1 - side, 3, to);
          Run("Stage.AttackTo(pawn, guard, 3, " + std::to_string(to) + ")");
        } else {
          Run("Stage.WalkTo(pawn, 2, " + std::to_string(to) + ")");
        }
        Run(std::string("SetNumber(pawn, 'promote', 1); SetString(pawn, 'promote_piece', '") + c.piece + "')");
        Run("Stage.Frame()");
        EXPECT_NE(Text(Field("pawn", "template")), expected);  // not before it arrives
        ASSERT_GT(PlayUntilIdle(), 0);
        ExpectAtRest("pawn", capture ? 3 : 2, to);
        EXPECT_EQ(Text(Field("pawn", "template")), expected);
        EXPECT_EQ(Text(Field("pawn", "prefix")), expected);
        EXPECT_EQ(Text("GetString(pawn, 'promoted')"), c.piece);
        EXPECT_EQ(Number("GetNumber(pawn, 'promote')"), 0);
        EXPECT_FALSE(Truth(Field("pawn", "staticBuffers")));
        EXPECT_FALSE(Truth(Field("pawn", "clipDistance")));
        // Its events now go to the new model's functions, which drive it the same way.
        Run("Stage.WalkTo(pawn, 4, 4)");
        ASSERT_GT(PlayUntilIdle(), 0);
        ExpectAtRest("pawn", 4, 4);
      }
}

TEST_F(FigureScripts, ALoadRestoresTheBaseModelAndPawnPromoteAppliesTheSavedPiece) {
  Figure("pawn", "skeleton", 1, 0, 1);
  Run("Stage.WalkTo(pawn, 0, 0); SetNumber(pawn, 'promote', 1); SetString(pawn, 'promote_piece', 'queen')");
  ASSERT_GT(PlayUntilIdle(), 0);
  ASSERT_EQ(Text(Field("pawn", "template")), "witch");

  // The load: every figure hidden, then placed again from the position.
  Run("Stage.Kill(pawn)");
  Run("Stage.Reanimate(pawn, 3, 6)");
  EXPECT_EQ(Text(Field("pawn", "template")), "skeleton");
  EXPECT_EQ(Text("GetString(pawn, 'promoted')"), "no");
  EXPECT_TRUE(Truth(Field("pawn", "played.rise")));
  Run("Stage.RunFrames(90)");
  ExpectAtRest("pawn", 3, 6);

  // A pawn that stands for a promoted piece in the loaded position.
  Run("SetString(pawn, 'promote_piece', 'knight'); pawn_Promote(pawn)");
  EXPECT_EQ(Text(Field("pawn", "template")), "werewolf");
  EXPECT_EQ(Text("GetString(pawn, 'promoted')"), "knight");
  Run("Stage.RunFrames(5)");
  ExpectAtRest("pawn", 3, 6);
}

TEST_F(FigureScripts, TheBoardTakingFiguresOverEndsWhatTheyWerePlaying) {
  Figure("attacker", "golem", 1, 4, 4);
  Figure("victim", "elf", 0, 4, 3);
  Run("Stage.AttackTo(attacker, victim, 4, 3)");
  // Mid-fight, with the victim already struck: a new game puts both back on their squares.
  for (int frame = 0; frame < kFrameLimit && Number("GetNumber(victim, 'mode')") != 3; ++frame) Run("Stage.Frame()");
  ASSERT_EQ(Number("GetNumber(victim, 'mode')"), 3);
  Run("Stage.Reset(attacker, 6, 7); Stage.Reset(victim, 5, 0)");
  Run("Stage.RunFrames(30 * 10)");
  ExpectAtRest("attacker", 6, 7);
  ExpectAtRest("victim", 5, 0);
}

TEST_F(FigureScripts, ModelsWithoutAnimationFilesStillFinishEveryAction) {
  Run("Stage.noAnimations = true");
  Figure("attacker", "necromancer", 1, 0, 7);
  Figure("victim", "king", 0, 0, 2);
  Run("Stage.AttackTo(attacker, victim, 0, 2)");
  ASSERT_GT(PlayUntilIdle(), 0);
  ExpectFallen("victim");
  ExpectAtRest("attacker", 0, 2);
}

TEST_F(FigureScripts, AVictimThatNoScriptRunsIsTakenOffAllTheSame) {
  Figure("attacker", "queen", 0, 3, 0);
  Run("stone = Stage.NewObject('stone', 'rock'); SetNumber(stone, 'mode', 0)");
  Run("SetPosition(stone, Stage.SquareCentre(3, 4))");
  Run("Stage.AttackTo(attacker, stone, 3, 4)");
  ASSERT_GT(PlayUntilIdle(), 0);
  EXPECT_EQ(Number("GetNumber(stone, 'mode')"), 3);
  EXPECT_FALSE(Truth(Field("stone", "renderable")));
  ExpectAtRest("attacker", 3, 4);
}

TEST_F(FigureScripts, FastMovementShortensTheWalk) {
  Figure("walker", "pawn", 0, 0, 0);
  Run("Stage.WalkTo(walker, 0, 7)");
  int normal = PlayUntilIdle();
  Run("FASTMOVEMENT = 1; Stage.WalkTo(walker, 0, 0)");
  int fast = PlayUntilIdle();
  EXPECT_GT(fast, 0);
  EXPECT_LT(fast * 2, normal);
}

TEST_F(FigureScripts, TheTornadoRisesOverTheLosersHalfAndIsFoundAgainByName) {
  Run("CHESS_BOARD = CreateChessBoard(0, 0, 0, 100)");  // where the arenas place it
  Run("tornado_Start(1)");
  Run("first = FindObject('tornado')");
  ASSERT_NE(Number("first"), 0);
  EXPECT_TRUE(Truth(Field("first", "renderable")));
  Run("Stage.RunFrames(1); tornado_Update(first)");
  Run("x, y, z = GetVector(first, 'pos')");
  // Over Black's half, and on the board.
  EXPECT_GT(Number("z"), 400);
  EXPECT_LT(Number("z"), 900);
  EXPECT_EQ(Text("GetString(first, 'clr')"), std::to_string(int(Number("TORNADO_BRIGHTNESS"))));

  Run("tornado_Off()");
  EXPECT_FALSE(Truth(Field("first", "renderable")));
  Run("tornado_Start(0); tornado_Update(first); x, y, z = GetVector(first, 'pos')");
  EXPECT_EQ(Number("FindObject('tornado')"), Number("first"));
  EXPECT_TRUE(Truth(Field("first", "renderable")));
  EXPECT_LT(Number("z"), 400);  // over White's
  EXPECT_GT(Number("z"), -100);
}

TEST_F(FigureScripts, TheTornadoWandersOverTheBoardWhereverItStands) {
  Run("CHESS_BOARD = CreateChessBoard(3000, 0, 2000, 100)");
  Run("tornado_Start(1); x, y, z = GetVector(FindObject('tornado'), 'pos')");
  EXPECT_NEAR(Number("x"), 2600, 400);
  EXPECT_GT(Number("z"), 2400);  // over Black's half of that board
  EXPECT_LT(Number("z"), 2900);
}

TEST_F(FigureScripts, TheTornadoFindsTheBoardALevelScriptMadeOrStandsWhereTheBoardUsedTo) {
  struct Case {
    const char* level;
    double x;  // about which the funnel wanders, over Black's half
    double z;
  };
  const Case cases[] = {
      {"CHESS_BOARD = nil", -400, 400},
      {"CHESS_BOARD = 4242  -- a board of the level before", -400, 400},
      {"CreateChessBoard(3000, 0, 2000, 100)", 2600, 2400},
  };
  for (const Case& c : cases) {
    Run(c.level);
    Run("tornado_Start(1); x, y, z = GetVector(FindObject('tornado'), 'pos')");
    EXPECT_NEAR(Number("x"), c.x, 400) << c.level;
    EXPECT_GT(Number("z"), c.z) << c.level;
    EXPECT_LT(Number("z"), c.z + 500) << c.level;
  }
}

}  // namespace
