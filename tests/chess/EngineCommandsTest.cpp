#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChessTestUtil.h"
#include "chess/Search.h"

namespace chess::test {
namespace {

class EngineCommandsTest : public ChessTest {
 protected:
  void SetUp() override {
    ChessTest::SetUp();
    thinkTimeMs = 20;  // the search after a move command stays short
  }

  static void SetGame(const std::string& fen, const std::vector<std::string>& moves = {}) {
    gamePosition.SetFen(fen, true);
    Play(gamePosition, moves);
  }
};

TEST_F(EngineCommandsTest, GameEndResults) {
  const std::vector<std::string> shuffle = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
  struct Case {
    const char* name;
    const char* fen;
    std::vector<std::string> moves;
    bool ended;
    const char* text;  // "?" where the game-end test writes nothing
  } cases[] = {
      {"black mated", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", {"a1a8"}, true, "1"},
      {"white mated", CChessPosition::kStartFen, {"f2f3", "e7e5", "g2g4", "d8h4"}, true, "0"},
      {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, true, "3"},
      {"the hundredth ply", "4k3/8/8/8/8/8/8/R3K3 w - - 99 1", {"a1a2"}, true, "4"},
      {"hundred plies", "4k3/8/8/8/8/8/8/R3K3 w - - 100 1", {}, true, "4"},
      {"mate on the hundredth ply", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 1", {"a1a8"}, true, "1"},
      {"ninety-nine plies go on", "4k3/8/8/8/8/8/8/R3K3 w - - 99 1", {}, false, "?"},
      {"threefold repetition", CChessPosition::kStartFen, shuffle, true, "?"},
      {"twofold goes on", CChessPosition::kStartFen, {"g1f3", "g8f6", "f3g1", "f6g8"}, false, "?"},
      {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", {}, true, "?"},
      {"white knight", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", {}, true, "?"},
      {"black knight", "4kn2/8/8/8/8/8/8/4K3 w - - 0 1", {}, true, "?"},
      {"white bishop", "4k3/8/8/8/8/8/8/4KB2 w - - 0 1", {}, true, "?"},
      {"black bishop", "4kb2/8/8/8/8/8/8/4K3 b - - 0 1", {}, true, "?"},
      {"two knights go on", "4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", {}, false, "?"},
      {"bishop against bishop goes on", "4kb2/8/8/8/8/8/8/4KB2 w - - 0 1", {}, false, "?"},
      {"start", CChessPosition::kStartFen, {}, false, "?"},
  };
  for (const Case& c : cases) {
    SetGame(c.fen, c.moves);
    hardMode = true;
    std::string text = "?";
    EXPECT_EQ(GetGameEndText(text), c.ended) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(hardMode, !c.ended) << c.name;
  }
}

TEST_F(EngineCommandsTest, MoveCommandsPlayOnlyLegalMoves) {
  const int id = searchId;
  EXPECT_TRUE(ChessEngineCommand("e2e4"));
  EXPECT_EQ(gamePosition.GetFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_NE(searchId, id);
  EXPECT_TRUE(ChessEngineCommand("Nf6"));
  EXPECT_FALSE(ChessEngineCommand("d2d5"));
  EXPECT_FALSE(ChessEngineCommand("e1e3"));
  EXPECT_EQ(gamePosition.GetFen(), "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 2");

  // A move that ends the game is made and answered false; after it nothing is accepted.
  SetGame("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  EXPECT_FALSE(ChessEngineCommand("Ra8"));
  EXPECT_EQ(gamePosition.GetFen(), "R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1");
  EXPECT_FALSE(ChessEngineCommand("h7h6"));

  SetGame("4k3/8/8/8/8/8/8/3KK3 w - - 0 1");  // not a valid position
  EXPECT_FALSE(ChessEngineCommand("d1c1"));
  EXPECT_EQ(gamePosition.GetFen(), "4k3/8/8/8/8/8/8/3KK3 w - - 0 1");
}

TEST_F(EngineCommandsTest, KeywordCommands) {
  EXPECT_TRUE(ChessEngineCommand("hard"));
  EXPECT_TRUE(hardMode);
  EXPECT_TRUE(ChessEngineCommand("easy"));
  EXPECT_FALSE(hardMode);
  EXPECT_TRUE(ChessEngineCommand("hint"));

  EXPECT_TRUE(ChessEngineCommand("level 40 5 0"));
  EXPECT_EQ(transTable.levelMoves, 40);
  EXPECT_EQ(transTable.levelMinutes, 5);
  EXPECT_EQ(transTable.timeLeftMs, 300000);
  EXPECT_EQ(transTable.timeMode, 2);
  EXPECT_EQ(thinkTimeMs.load(), 86400000);
  EXPECT_TRUE(ChessEngineCommand("level 0 999999999"));
  EXPECT_EQ(transTable.timeLeftMs, INT32_MAX);

  Play(gamePosition, {"d2d4"});
  EXPECT_TRUE(ChessEngineCommand("new game"));  // only the exact word starts a game
  EXPECT_TRUE(ChessEngineCommand("anything at all"));
  EXPECT_NE(gamePosition.GetFen(), CChessPosition::kStartFen);
  EXPECT_TRUE(ChessEngineCommand("new"));
  EXPECT_EQ(gamePosition.GetFen(), CChessPosition::kStartFen);
  EXPECT_EQ(stopState.load(), kAbort);
}

// After the engine's answer hard mode ponders the same position; when the opponent then plays
// the reply the ponder expected, the next search answers from the ponder without a node.
TEST_F(EngineCommandsTest, HardModePondersAndAHitAnswersAtOnce) {
  thinkTimeMs = 100;
  rootMoves.clear();
  EXPECT_TRUE(ChessEngineCommand("hard"));  // nothing played yet: no ponder
  EXPECT_TRUE(rootMoves.empty());
  ASSERT_TRUE(ChessEngineCommand("e2e4"));
  EXPECT_EQ(searchMode, kPondering);
  const MoveList ponderLine = rootMoves;
  ASSERT_GE(ponderLine.size(), 3u);

  gamePosition.MakeMove(LegalMove(gamePosition, MoveToText(ponderLine[0])));
  ASSERT_TRUE(Think());
  EXPECT_EQ(searchNodes, 0u);
  ASSERT_FALSE(rootMoves.empty());
  EXPECT_EQ(rootMoves[0], ponderLine[1]);

  Play(gamePosition, {MoveToText(rootMoves[0])});
  rootMoves.clear();
  EXPECT_TRUE(ChessEngineCommand("hard"));  // after moves it ponders at once
  EXPECT_FALSE(rootMoves.empty());
}

class FenFileTest : public EngineCommandsTest {
 protected:
  void SetUp() override {
    EngineCommandsTest::SetUp();
    m_dir = std::filesystem::temp_directory_path() /
            ("quenmar-fen-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path m_dir;
};

TEST_F(FenFileTest, SaveAndLoadTheNamedFile) {
  const std::string fen = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 12";
  SetGame(fen);
  EXPECT_TRUE(ChessEngineCommand("save " + PathOf("game")));
  EXPECT_EQ(Read(PathOf("game.fen")), fen + "\n");
  EXPECT_TRUE(ChessEngineCommand("save " + PathOf("kept.fen.txt")));  // already names a FEN file
  EXPECT_EQ(Read(PathOf("kept.fen.txt")), fen + "\n");

  ChessEngineCommand("new");
  EXPECT_TRUE(ChessEngineCommand("load " + PathOf("game")));
  EXPECT_EQ(gamePosition.GetFen(), fen);
  EXPECT_TRUE(gamePosition.undoStack.empty());
}

TEST_F(FenFileTest, FilesThatCannotBeOpenedFail) {
  EXPECT_FALSE(ChessEngineCommand("load " + PathOf("missing")));
  EXPECT_FALSE(ChessEngineCommand("save " + PathOf("no-such-folder/game")));
  EXPECT_FALSE(ChessEngineCommand("load"));
  EXPECT_FALSE(ChessEngineCommand("save"));
  EXPECT_EQ(gamePosition.GetFen(), CChessPosition::kStartFen);
}

TEST_F(FenFileTest, InvalidPositionLoadsAndRefusesMoves) {
  std::ofstream(PathOf("bad.fen")) << "8/8/8/8/8/8/8/8 w - - 0 1\n";
  EXPECT_TRUE(ChessEngineCommand("load " + PathOf("bad.fen")));
  EXPECT_FALSE(gamePosition.valid);
  EXPECT_FALSE(ChessEngineCommand("e2e4"));
}

TEST(IsMoveCommand, DigitsAfterTheFirstCharacter) {
  struct Case {
    const char* text;
    bool move;
  } cases[] = {{"e2e4", true}, {"Nf3", true},   {"O-O", true},      {"O-O-O", true}, {"1. e4", false},
               {"[Event", false}, {"new", false}, {"level 40", true}, {"hard", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsMoveCommand(c.text), c.move) << c.text;
}

}  // namespace
}  // namespace chess::test
