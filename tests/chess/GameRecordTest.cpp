#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "../platform/FullDisk.h"
#include "ChessTestUtil.h"
#include "chess/CChessRecord.h"
#include "chess/Search.h"

namespace chess::test {
namespace {

// A famous short game, long enough for three lines of move text.
const std::vector<std::string> kOperaGame = {
    "e4", "e5", "Nf3", "d6", "d4", "Bg4", "dxe5", "Bxf3", "Qxf3", "dxe5", "Bc4", "Nf6", "Qb3", "Qe7", "Nc3", "c6",
    "Bg5", "b5", "Nxb5", "cxb5", "Bxb5+", "Nbd7", "O-O-O", "Rd8", "Rxd7", "Rxd7", "Rd1", "Qe6", "Bxd7+", "Nxd7",
    "Qb8+", "Nxb8", "Rd8#"};

// The main menu's load checks a saved game before any board has started the engine; run alone, as
// ctest runs it, this test is the first thing of its process to touch the move generator.
TEST(SavedGameCheck, NeedsNoEngineStartedBefore) {
  const auto path = std::filesystem::temp_directory_path() / "quenmar-check-first.pgn";
  for (const auto& [text, legal] : {std::pair{"1. e4 a5 2. Qh5 *", true}, std::pair{"1. e4 e5 2. Ke3 *", false}}) {
    std::ofstream(path, std::ios::binary) << "[Arena \"sands\"]\n\n" << text << "\n";
    EXPECT_EQ(CChessRecord::CheckPgnMoves(path.string()), legal) << text;
  }
  std::filesystem::remove(path);
}

class GameRecordTest : public ChessTest {
 protected:
  void SetUp() override {
    ChessTest::SetUp();
    CChessRecord::NewGame();
    m_dir = std::filesystem::temp_directory_path() /
            ("quenmar-pgn-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  static void PlaySan(const std::vector<std::string>& moves) {
    for (const std::string& san : moves) {
      MoveEntry move;
      ASSERT_TRUE(CChessRecord::ParseLegalMove(san, move)) << san;
      CChessRecord::ApplyMove(move);
    }
  }

  std::filesystem::path m_dir;
};

TEST_F(GameRecordTest, DifficultyLevels) {
  struct Case {
    int level, thinkMs, noise;
  } cases[] = {{0, 1850, 0}, {4, 1050, 4000}, {9, 50, 9000}, {-3, 1850, 0}, {12, 50, 9000}};
  for (const Case& c : cases) {
    CChessRecord::SetDifficulty(c.level);
    EXPECT_EQ(thinkTimeMs.load(), c.thinkMs) << c.level;
    EXPECT_EQ(transTable.evalNoise.load(), c.noise) << c.level;
  }
}

TEST_F(GameRecordTest, ResultsAndSquares) {
  EXPECT_EQ(CChessRecord::GetResult(), CChessRecord::kGameGoesOn);
  EXPECT_EQ(CChessRecord::GetPieceKind(3, 0), kQueen);  // d1
  EXPECT_EQ(CChessRecord::GetPieceColour(3, 0), kWhite);
  EXPECT_EQ(CChessRecord::GetPieceKind(6, 7), kKnight);  // g8
  EXPECT_EQ(CChessRecord::GetPieceColour(6, 7), kBlack);
  EXPECT_EQ(CChessRecord::GetPieceKind(4, 4), kEmpty);
  EXPECT_EQ(CChessRecord::GetPieceKind(8, 0), kEmpty);

  PlaySan({"f3", "e5", "g4", "Qh4"});
  EXPECT_EQ(CChessRecord::GetResult(), CChessRecord::kBlackWon);
  EXPECT_TRUE(CChessRecord::IsInCheck(kWhite));
  EXPECT_FALSE(CChessRecord::IsInCheck(kBlack));
  gamePosition.SetFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", true);
  EXPECT_EQ(CChessRecord::GetResult(), CChessRecord::kDrawn);  // stalemate
  gamePosition.SetFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", true);
  PlaySan({"Ra8"});
  EXPECT_EQ(CChessRecord::GetResult(), CChessRecord::kWhiteWon);
}

TEST_F(GameRecordTest, LegalMovesOnly) {
  MoveEntry move;
  EXPECT_TRUE(CChessRecord::ParseLegalMove("e2e4", move));
  EXPECT_EQ(MoveToText(move), "e2e4");
  EXPECT_TRUE(CChessRecord::ParseLegalMove("e4", move));
  EXPECT_FALSE(CChessRecord::ParseLegalMove("e2e5", move));  // well formed, not legal
  EXPECT_FALSE(CChessRecord::ParseLegalMove("Ke2", move));
  EXPECT_FALSE(CChessRecord::ParseLegalMove("", move));
}

TEST_F(GameRecordTest, AComputedMoveIsRecordedOnlyWhenApplied) {
  thinkTimeMs = 50;
  MoveEntry move;
  ASSERT_TRUE(CChessRecord::ComputeMove(move));
  EXPECT_TRUE(CChessRecord::GetMoves().empty());
  EXPECT_EQ(gamePosition.GetFen(), CChessPosition::kStartFen);

  CChessPosition before = gamePosition;
  CChessRecord::ApplyMove(move);
  ASSERT_EQ(CChessRecord::GetMoves().size(), 1u);
  EXPECT_EQ(CChessRecord::GetMoves()[0], before.MoveToSan(move));
  EXPECT_EQ(gamePosition.undoStack.back().move, move.move);
  EXPECT_EQ(gamePosition.sideToMove, kBlack);
}

std::string withDateOf(std::string text) {
  const std::time_t now = std::time(nullptr);
  char date[16];
  std::strftime(date, sizeof date, "%Y.%m.%d", std::localtime(&now));
  text.replace(text.find("????.??.??"), 10, date);
  return text;
}

TEST_F(GameRecordTest, SavesTheGoldenLayout) {
  PlaySan(kOperaGame);
  ASSERT_TRUE(CChessRecord::SavePgn(PathOf("opera.pgn"), "sands", 0, 0.5f, 123.9f, 45.2f));
  const std::string golden = Read(std::string(QOR_FIXTURES_DIR) + "/chess/opera.pgn");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(Read(PathOf("opera.pgn")), withDateOf(golden));

  std::istringstream lines(Read(PathOf("opera.pgn")));
  std::vector<std::string> moveLines;
  bool inMoves = false;
  for (std::string line; std::getline(lines, line);) {
    if (inMoves && !line.empty()) moveLines.push_back(line);
    inMoves = inMoves || line.empty();
  }
  ASSERT_EQ(moveLines.size(), 3u);
  for (size_t i = 0; i + 1 < moveLines.size(); ++i) EXPECT_LE(moveLines[i].size(), 79u);
}

// Whole or not at all: on a full disk the save fails and an earlier file of the name stays.
TEST_F(GameRecordTest, ASaveOnAFullDiskFailsAndLeavesTheEarlierFile) {
  PlaySan({"e4"});
  ASSERT_TRUE(CChessRecord::SavePgn(PathOf("early.pgn"), "sands", 2, 0.5f, 0, 0));
  const std::string earlier = Read(PathOf("early.pgn"));
  PlaySan({"e5"});
  {
    FullDisk full;
    ASSERT_TRUE(full.IsFull());
    EXPECT_FALSE(CChessRecord::SavePgn(PathOf("early.pgn"), "sands", 2, 0.5f, 0, 0));
    EXPECT_FALSE(CChessRecord::SavePgn(PathOf("new.pgn"), "sands", 2, 0.5f, 0, 0));
  }
  EXPECT_EQ(Read(PathOf("early.pgn")), earlier);
  EXPECT_FALSE(std::filesystem::exists(PathOf("new.pgn")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(PathOf("early.pgn")).parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(GameRecordTest, ShortGamesAndNoGame) {
  EXPECT_FALSE(CChessRecord::SavePgn(PathOf("none.pgn"), "sands", 2, 0.5f, 0, 0));
  EXPECT_FALSE(std::filesystem::exists(PathOf("none.pgn")));
  PlaySan({"e4"});
  ASSERT_TRUE(CChessRecord::SavePgn(PathOf("one.pgn"), "sands", 2, 0.5f, 0, 0));
  std::string text = Read(PathOf("one.pgn"));
  EXPECT_EQ(text.substr(text.find("\n\n") + 2), "1. e4 * \n\n");
  EXPECT_NE(text.find("[Black \"Quenmar\"]\n[Result \"*\"]\n[Arena"), std::string::npos) << text;
  PlaySan({"e5"});
  ASSERT_TRUE(CChessRecord::SavePgn(PathOf("two.pgn"), "sands", 2, 0.5f, 0, 0));
  text = Read(PathOf("two.pgn"));
  EXPECT_EQ(text.substr(text.find("\n\n") + 2), "1. e4 e5 * \n\n");
  EXPECT_FALSE(CChessRecord::SavePgn(PathOf("missing-folder/x.pgn"), "sands", 2, 0.5f, 0, 0));

  // Clocks that fit no whole number of seconds are written as 0.
  ASSERT_TRUE(CChessRecord::SavePgn(PathOf("clocks.pgn"), "sands", 2, 0.5f, std::nanf(""), 1e30f));
  text = Read(PathOf("clocks.pgn"));
  EXPECT_NE(text.find("[WhiteTime \"0\"]\n[DarkTime \"0\"]\n"), std::string::npos);
}

TEST_F(GameRecordTest, HeaderAndMovesRoundTrip) {
  PlaySan(kOperaGame);
  const std::string fen = gamePosition.GetFen();
  const std::vector<std::string> moves = CChessRecord::GetMoves();
  ASSERT_TRUE(CChessRecord::SavePgn(PathOf("game.pgn"), "icelava", 3, 0.777f, 61.99f, 5.0f));

  std::string arena;
  int mode = -1;
  float difficulty = -1, whiteTime = -1, blackTime = -1;
  ASSERT_TRUE(CChessRecord::ReadPgnHeader(PathOf("game.pgn"), &arena, &mode, &difficulty, &whiteTime, &blackTime));
  EXPECT_EQ(arena, "icelava");
  EXPECT_EQ(mode, 3);
  EXPECT_FLOAT_EQ(difficulty, 0.78f);
  EXPECT_FLOAT_EQ(whiteTime, 61.0f);
  EXPECT_FLOAT_EQ(blackTime, 5.0f);
  EXPECT_TRUE(CChessRecord::ReadPgnHeader(PathOf("game.pgn"), nullptr, nullptr, nullptr, nullptr, nullptr));

  CChessRecord::NewGame();
  bool blackToMove = true;
  ASSERT_TRUE(CChessRecord::LoadPgnMoves(PathOf("game.pgn"), &blackToMove));
  EXPECT_EQ(gamePosition.GetFen(), fen);
  EXPECT_EQ(CChessRecord::GetMoves(), moves);
  EXPECT_TRUE(blackToMove);  // the game ended with White's move

  EXPECT_FALSE(CChessRecord::ReadPgnHeader(PathOf("missing.pgn"), &arena, &mode, nullptr, nullptr, nullptr));
  EXPECT_FALSE(CChessRecord::LoadPgnMoves(PathOf("missing.pgn"), &blackToMove));
}

// A saved game cut at any byte is refused as the load window reads it (the header, its arena,
// then the moves), until the cut passes the result token; nothing shorter passes for a game.
TEST_F(GameRecordTest, AFileCutAnywhereBeforeItsResultIsRefused) {
  PlaySan({"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5", "Bb3", "d6", "c3", "O-O",
           "h3", "Nb8", "d4", "Nbd7", "Nbd2", "Bb7", "Bc2", "Re8", "Nf1", "Bf8", "Ng3", "g6"});
  ASSERT_TRUE(CChessRecord::SavePgn(PathOf("whole.pgn"), "sands", 2, 0.5f, 10, 20));
  const std::string whole = Read(PathOf("whole.pgn"));
  const size_t tokenEnd = whole.rfind(" * ") + 2;
  ASSERT_GT(std::count(whole.begin() + static_cast<std::ptrdiff_t>(whole.find("\n\n") + 2), whole.end(), '\n'), 2)
      << "moves on more than one line";
  for (size_t length = 0; length < whole.size(); ++length) {
    Write(PathOf("cut.pgn"), whole.substr(0, length));
    std::string arena;
    const bool accepted = CChessRecord::ReadPgnHeader(PathOf("cut.pgn"), &arena, nullptr, nullptr, nullptr, nullptr) &&
                          !arena.empty() && CChessRecord::CheckPgnMoves(PathOf("cut.pgn"));
    ASSERT_EQ(accepted, length >= tokenEnd) << "cut after " << length << " bytes:\n" << whole.substr(0, length);
  }
  // Files written before the result was: without a Result tag a move text needs no token.
  Write(PathOf("older.pgn"), "[Arena \"sands\"]\n[Mode \"2\"]\n\n1. e4 e5 2. Nf3 \n\n");
  EXPECT_TRUE(CChessRecord::ReadPgnHeader(PathOf("older.pgn"), nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(CChessRecord::CheckPgnMoves(PathOf("older.pgn")));
}

TEST_F(GameRecordTest, LoadsTheMainLinePastCommentsAnnotationsAndVariations) {
  struct Case {
    const char* text;
    size_t moves;
    bool loaded;  // false: a token that is no legal move stopped the load
  } cases[] = {
      {"[Event \"\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n", 4, true},
      {"1. e4 e5 2. Nf3 1-0\n1. d4", 3, true},
      {"1. e4 e5 2. Nf3 1/2-1/2\n", 3, true},
      {"1.e4 e5 2.d4\n", 3, true},  // no blank after the number
      {"1. e4 e5 d4 d5\n", 4, true},  // a number is missing
      {"[Site \"x\"\n[Round\n1. d4 d5", 2, true},
      {"", 0, true},
      {"1. e4 {the king's pawn,\n (two squares) } e5 2. Nf3 {x} Nc6\n", 4, true},
      {"1. e4 ; a line comment (e5\ne5 2. Nf3 ; to the end\nNc6\n", 4, true},
      {"1. e4 $1 e5 $14 2. Nf3 $2 Nc6 $10 1-0\n", 4, true},
      {"1. e4 e5 (1... c5 2. Nf3 (2. c3 d5 {}) d6) 2. Nf3 (2. f4 exf4) Nc6\n", 4, true},
      {"1. e4 {a comment} 1... e5 2. Nf3!? Nc6?! 3. Bb5!! a6??\n", 6, true},
      {"1. e4 (1. d4 d5 2. c4 ( 2. Nf3 ) e6\n", 1, true},  // a variation the file never closes
      {"1. e4 e5 2. Ke3 Nc6\n", 2, false},             // not a legal move
      {"1. e4 e5 2. Nf3andmore Nc6\n", 2, false},      // a token longer than seven characters
      {"1. e4 e5 2. Nf3 @ Nc6\n", 3, false},           // a character PGN does not know
      {"1. e4 e5 ) 2. Nf3 Nc6\n", 2, false},           // a variation closed that was never opened
      {"1. e4 e5 $x 2. Nf3\n", 2, false},              // an annotation without its number
  };
  for (const Case& c : cases) {
    Write(PathOf("case.pgn"), c.text);
    bool blackToMove = c.moves % 2 == 0;
    std::string unplayable;
    EXPECT_EQ(CChessRecord::LoadPgnMoves(PathOf("case.pgn"), &blackToMove, &unplayable), c.loaded) << c.text;
    EXPECT_EQ(unplayable.empty(), c.loaded) << c.text;
    EXPECT_EQ(CChessRecord::GetMoves().size(), c.moves) << c.text;
    EXPECT_EQ(blackToMove, c.moves % 2 == 1) << c.text;
    EXPECT_EQ(gamePosition.undoStack.size(), c.moves) << c.text;
  }
}

// Saved games are outside input: mangled, truncated and hostile files load what is legal.
TEST_F(GameRecordTest, SurvivesAThousandMutatedFiles) {
  PlaySan(kOperaGame);
  ASSERT_TRUE(CChessRecord::SavePgn(PathOf("seed.pgn"), "sands", 0, 0.5f, 10, 20));
  const std::string seed = Read(PathOf("seed.pgn"));
  std::mt19937 random(1234);
  const std::string path = PathOf("mutated.pgn");
  for (int i = 0; i < 1000; ++i) {
    std::string text = seed;
    for (int edits = 1 + random() % 8; edits > 0; --edits) {
      size_t at = text.empty() ? 0 : random() % text.size();
      switch (random() % 6) {
        case 0: if (!text.empty()) text[at] = static_cast<char>(random()); break;
        case 1: text.insert(at, 1, "[]\"*.0123456789 \n\r\t\x00\xff"[random() % 21]); break;
        case 2: text.erase(at, random() % 16); break;
        case 3: text.resize(at); break;
        case 4: text.insert(at, std::string(random() % 3000, static_cast<char>('A' + random() % 60))); break;
        default: text.insert(at, text.substr(at / 2, random() % 64)); break;
      }
    }
    Write(path, text);
    std::string arena;
    int mode = 0;
    float difficulty = 0, whiteTime = 0, blackTime = 0;
    CChessRecord::ReadPgnHeader(path, &arena, &mode, &difficulty, &whiteTime, &blackTime);
    EXPECT_LE(arena.size(), 127u);
    bool blackToMove = false;
    CChessRecord::LoadPgnMoves(path, &blackToMove);
    ASSERT_EQ(CChessRecord::GetMoves().size(), gamePosition.undoStack.size());
    ASSERT_EQ(blackToMove, gamePosition.sideToMove == kBlack);
    ASSERT_TRUE(gamePosition.valid);
  }
}

}  // namespace
}  // namespace chess::test
