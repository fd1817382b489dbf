// The chess functions for level scripts, through a real Lua state.
#include "BoardWindowTestUtil.h"
#include "frontend/CFader.h"
#include "frontend/board/ChessScriptFunctions.h"
#include "gui/CGUIManager.h"

namespace {

// Runs the chess functions as a level script would and checks their results and what they change
// in the scene. Number evaluates an expression through RunLua and reads the value back from the
// Lua state, and handles turn into objects through HandleToObject. CountKind tells how many
// objects of a kind the level holds, which shows whether a call made something. The last test does
// without this fixture, as it needs a process with no scene.
class ChessFunctionsTest : public BoardTest {
 protected:
  double Number(const char* expression) {
    RunLua(std::string("result = ") + expression);
    lua_State* state = scene->GetScriptSystem()->GetState();
    lua_getglobal(state, "result");
    // A call that returns nothing leaves result nil, read here as -1. That keeps "no result" apart
    // from the 0 GetFigure returns when it finds no figure.
    const double value = lua_isnil(state, -1) ? -1.0 : lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
  }
  int CountKind(int32_t kind) {
    int n = 0;
    for (size_t i = 0; i < scene->GetLevel()->GetObjectCount(); ++i) n += scene->GetLevel()->GetObjectAt(i)->GetKind() == kind;
    return n;
  }
};

TEST_F(ChessFunctionsTest, CreateChessBoardNeedsFourNumbers) {
  const std::string call = "CreateChessBoard(1, 2, 3)";
  // Run directly rather than through RunLua, because the error of a missing fourth number is the
  // expected outcome.
  EXPECT_EQ(scene->GetScriptSystem()->RunBuffer(scene.get(), call.data(), call.size(), nullptr), kScriptRunError);
  EXPECT_EQ(CountKind(kKindChessBoard), 1) << "only the fixture's board";
  auto* made = dynamic_cast<CChessBoard*>(HandleToObject(Number("CreateChessBoard(0, 0, 0, 100)")));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetKind(), kKindChessBoard);
  EXPECT_EQ(made->GetSide(1).figures.size(), 16u);
  EXPECT_EQ(CountKind(kKindChessBoard), 2);
}

TEST_F(ChessFunctionsTest, ALevelHoldsOneTornado) {
  EXPECT_EQ(HandleToObject(Number("CreateTornado()"))->GetKind(), kKindTornado);
  // The second call makes nothing and returns nothing, so the count stays at one.
  EXPECT_EQ(Number("CreateTornado()"), -1.0) << "no result";
  EXPECT_EQ(CountKind(kKindTornado), 1);
}

TEST_F(ChessFunctionsTest, GetFigureFollowsTheSelectionThroughTheBoardWindow) {
  auto* window = scene->GetGUIManager()->FindWindow<CChessBoardWindow>("ChessBoard");
  ASSERT_NE(window, nullptr);
  // GetFigure finds the board through the window of this name, so renaming the window cuts the way
  // to it.
  window->name = "elsewhere";
  EXPECT_EQ(Number("GetFigure()"), 0.0) << "no board window";
  window->name = "ChessBoard";
  window->board = nullptr;
  Frame();  // the board links itself
  ASSERT_EQ(window->board, board);
  board->SetGameModeOnly(kModeTwoPlayers);
  ASSERT_TRUE(board->GetSelector()->SelectFigure(scene.get(), 4, 1));
  CChessFigure* pawn = Figure("pawn_w4");
  EXPECT_EQ(HandleToObject(Number("GetFigure()")), pawn);
  ASSERT_TRUE(board->GetSelector()->MoveSelectedTo(scene.get(), 4, 3));
  EXPECT_EQ(HandleToObject(Number("GetFigure()")), pawn) << "the moved figure on its target";
  EXPECT_EQ(HandleToObject(Number("GetFigure(6, 0)")), Figure("knight_w1"));
  // Fractions are dropped, not rounded: 6.9 and 0.2 give file 6 and rank 0, still the knight on
  // g1. Rounding would give h1.
  EXPECT_EQ(HandleToObject(Number("GetFigure(6.9, 0.2)")), Figure("knight_w1"));
  EXPECT_EQ(Number("GetFigure(4, 4)"), 0.0);
  CTarvaneGUIFigure* icon = IconOf(*window, pawn);
  ASSERT_NE(icon, nullptr);
  // IconOf passes over hidden icons, so finding this one again proves that the script call showed
  // it.
  icon->SetHidden();
  RunLua("UpdateFigurePositions()");
  EXPECT_NE(IconOf(*window, pawn), nullptr) << "the icons are placed again";
}

TEST_F(ChessFunctionsTest, FadesGoToTheGame) {
  RunLua("FadeOut()");
  EXPECT_FALSE(game->GetFader()->fadingIn);
  RunLua("FadeIn()");
  EXPECT_TRUE(game->GetFader()->fadingIn);
}

TEST(ChessFunctionsWithoutScene, EveryFunctionReturnsAtOnce) {
  // The test means something only while no scene exists; one left over from elsewhere would let
  // the functions do their work.
  ASSERT_EQ(qorScene::GetInstance(), nullptr);
  lua_State* state = luaL_newstate();
  luaL_openlibs(state);
  RegisterChessFunctions(state);
  // select('#', ...) counts the values a call returns, and a nil would count too, so a sum of 0
  // means that none of the six returned anything.
  const char* calls = "return select('#', CreateChessBoard(0, 0, 0, 100)) + select('#', CreateTornado()) + "
                      "select('#', GetFigure()) + select('#', FadeOut()) + select('#', FadeIn()) + "
                      "select('#', UpdateFigurePositions())";
  ASSERT_EQ(luaL_dostring(state, calls), 0) << lua_tostring(state, -1);
  EXPECT_EQ(lua_tonumber(state, -1), 0.0);
  lua_close(state);
}

}  // namespace
