#include <cctype>
#include <sstream>

#include "ChessTestUtil.h"
#include "chess/Evaluate.h"

namespace chess::test {
namespace {

using EvaluateTest = ChessTest;

int evaluateFen(const std::string& fen, int alpha = -kInfinity, int beta = kInfinity) {
  searchPosition = Position(fen);
  return Evaluate(alpha, beta);
}

// The same position with the colours exchanged and the board turned.
std::string mirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, rights, ep, halfmove, fullmove;
  in >> placement >> side >> rights >> ep >> halfmove >> fullmove;
  std::vector<std::string> ranks;
  std::stringstream rows(placement);
  for (std::string rank; std::getline(rows, rank, '/');) ranks.insert(ranks.begin(), rank);
  std::string mirrored;
  for (const std::string& rank : ranks) mirrored += (mirrored.empty() ? "" : "/") + rank;
  auto swapCase = [](std::string text) {
    for (char& c : text) c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
    return text;
  };
  if (ep != "-") ep[1] = static_cast<char>('1' + '8' - ep[1]);
  return swapCase(mirrored) + (side == "w" ? " b " : " w ") + (rights == "-" ? "-" : swapCase(rights)) + " " + ep +
         " " + halfmove + " " + fullmove;
}

TEST_F(EvaluateTest, ColourMirroredPositionsScoreTheSame) {
  const char* fens[] = {
      CChessPosition::kStartFen,
      kKiwipete,
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "8/1P4k1/8/8/8/5p2/6K1/8 w - - 0 1",
      "4k3/2b5/8/3p4/3P4/8/5B2/4K3 w - - 0 1",
      "r4rk1/pp3ppB/6p1/8/8/8/PPP2PPP/R4RK1 b - - 0 20",
      "6k1/1R6/5ppp/8/8/P7/1r3PPP/6K1 w - - 0 30",
      "2kr3r/ppp2ppp/2n5/3q4/3P4/2N5/PP3PPP/R2QR1K1 w - - 0 15",
      "4k3/8/8/2PP4/8/8/5ppK/8 b - - 0 40",
  };
  for (const char* fen : fens) {
    const std::string mirrored = mirrorFen(fen);
    EXPECT_EQ(evaluateFen(fen), evaluateFen(mirrored)) << fen << " / " << mirrored;
  }
}

TEST_F(EvaluateTest, DrawnMaterialScoresZero) {
  const char* fens[] = {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1",
                        "4k3/8/8/8/8/8/8/4KB2 b - - 0 1", "r3k3/8/8/8/8/8/8/4K2R w - - 0 1",
                        "4kb2/8/8/8/8/8/8/4K1N1 w - - 0 1", "1k6/8/8/8/8/8/P7/2B1K3 w - - 0 1",
                        "4k3/8/8/8/8/8/4P3/4K3 w - - 100 1"};
  for (const char* fen : fens) EXPECT_EQ(evaluateFen(fen, -100, 100), 0) << fen;
  EXPECT_NE(evaluateFen("1k6/8/8/8/8/8/P7/3BK3 w - - 0 1", -100, 100), 0);  // the right bishop
}

TEST_F(EvaluateTest, LazyCutOffReturnsTheBoundWithoutStoring) {
  const char* fen = "qqq1k3/8/8/8/8/8/8/4K3 w - - 0 1";
  EXPECT_EQ(evaluateFen(fen, 0, 10), 0);
  TTEntry entry;
  int score = 0;
  EXPECT_EQ(transTable.Probe(0, 0, 0, 10, score, entry), kProbeMiss);
  EXPECT_EQ(evaluateFen("qqq1k3/8/8/8/8/8/8/4K3 b - - 0 1", -10, 0), 0);  // above beta
  EXPECT_LT(evaluateFen(fen), -2000);
}

TEST_F(EvaluateTest, NoiseLiesAboveTheStoredValue) {
  const char* fen = kKiwipete;
  const int plain = evaluateFen(fen);
  transTable.evalNoise = 500;
  bool varied = false;
  for (int i = 0; i < 200; ++i) {
    int noisy = evaluateFen(fen);
    ASSERT_GE(noisy, plain);
    ASSERT_LE(noisy, plain + 500);
    varied = varied || noisy != plain;
    TTEntry entry;
    int stored = 0;
    ASSERT_EQ(transTable.Probe(0, 0, -kInfinity, kInfinity, stored, entry), kProbeCutoff);
    ASSERT_EQ(stored, plain);
  }
  EXPECT_TRUE(varied);
}

TEST_F(EvaluateTest, OppositeBishopsHalveTheScore) {
  // Bc1 and Bf1 are mirror images with the same reach here; only Bc1 stands on the other colour
  // from Black's bishop.
  const int sameColour = evaluateFen("2b4k/8/8/8/3K4/8/8/5B2 w - - 0 1");
  ASSERT_GT(sameColour, 1);
  EXPECT_EQ(evaluateFen("2b4k/8/8/8/3K4/8/8/2B5 w - - 0 1"), sameColour / 2);
}

TEST_F(EvaluateTest, UncastledKingThatLostItsRights) {
  // Move 6, white to move: the king still may castle (-5), has lost the king side (-35) or both (-55).
  const std::string base = "r1bqkbnr/pppppppp/2n5/8/8/2N5/PPPPPPPP/R1BQKBNR w ";
  const int both = evaluateFen(base + "KQkq - 4 6");
  EXPECT_EQ(both - evaluateFen(base + "Qkq - 4 6"), 30);
  EXPECT_EQ(both - evaluateFen(base + "kq - 4 6"), 50);
}

TEST_F(EvaluateTest, PinsAndOpenLines) {
  struct Pin {
    const char* fen;
    Square square;
    int score;
  } pins[] = {
      {"4k3/8/8/8/8/2b5/3R4/4K3 w - - 0 1", 60, 50},  // bishop pins a rook to the king
      {"4k3/8/8/8/8/2b5/3N4/4K3 w - - 0 1", 60, 10},  // bishop pins a knight
      {"4k3/8/8/8/8/2b5/3P4/4K3 w - - 0 1", 60, 0},   // pawns do not count
      {"4k3/8/8/8/4r3/8/4Q3/4K3 w - - 0 1", 60, 50},  // rook pins the queen
      {"4k3/8/8/8/4r3/4B3/4Q3/4K3 w - - 0 1", 60, 0}, // two pieces between
      {"4k3/8/8/8/4q3/8/4R3/4K3 w - - 0 1", 60, 0},   // queens pin nothing here
  };
  for (const Pin& pin : pins) EXPECT_EQ(PinScore(Position(pin.fen), pin.square), pin.score) << pin.fen;

  CChessPosition position = Position("4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1");
  EXPECT_EQ(KingOpenLines(position, kWhite, 62), 0);
  position = Position("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(KingOpenLines(position, kWhite, 60), 7 + 3 + 4);
  position = Position("4k3/8/8/4p3/8/8/8/R3K3 w - - 0 1");
  EXPECT_EQ(KingOpenLines(position, kWhite, 60), 3 + 3 + 4);  // stops before the enemy pawn
  EXPECT_EQ(KingOpenLines(position, kBlack, 4), 2 + 3 + 4);   // and before its own
}

}  // namespace
}  // namespace chess::test
