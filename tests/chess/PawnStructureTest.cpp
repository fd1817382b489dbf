#include "ChessTestUtil.h"
#include "chess/Bitboard.h"
#include "chess/CPawnRecord.h"

namespace chess::test {
namespace {

using PawnStructureTest = ChessTest;

CPawnRecord analysed(const std::string& fen) {
  CPawnRecord record;
  record.Analyse(Position(fen));
  return record;
}

Bitboard On(std::initializer_list<Square> squares) {
  Bitboard set;
  for (Square s : squares) set |= setMask[s];
  return set;
}

constexpr Square a2 = 48, d2 = 51, e2 = 52, c4 = 34, d4 = 35, e4 = 36, d5 = 27, f5 = 29, d3 = 43, f3 = 45;

TEST_F(PawnStructureTest, DoubledIsolatedAndOutposts) {
  CPawnRecord record = analysed("4k3/8/8/8/4P3/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(record.whiteDoubled, On({e4}));  // e2 is the rearmost
  EXPECT_EQ(record.whiteIsolated, On({e4, e2}));
  EXPECT_EQ(record.whiteBackward, Bitboard{});
  EXPECT_EQ(record.whitePassed, On({e4, e2}));
  EXPECT_EQ(record.whiteOutposts, On({d5, f5, d3, f3}));
  EXPECT_EQ(record.whiteRear[5], 6);
  EXPECT_EQ(record.blackRear[5], 7);
  // Table values 15 and -7, doubled -8, two isolated -3, four outposts +5.
  EXPECT_EQ(record.pawnScore, 15 - 7 - 8 - 6 + 20);
  EXPECT_EQ(record.noWhitePawnFiles, ~fileMask[4]);
  EXPECT_EQ(record.noBlackPawnFiles, kFullMask);
}

TEST_F(PawnStructureTest, BackwardAndPassed) {
  CPawnRecord record = analysed("4k3/8/8/8/2P1P3/8/3P4/4K3 w - - 0 1");
  EXPECT_EQ(record.whiteBackward, On({d2}));
  EXPECT_EQ(record.whiteIsolated, Bitboard{});
  EXPECT_EQ(record.whitePassed, On({c4, e4, d2}));

  EXPECT_TRUE(analysed("4k3/p7/8/3P4/8/8/8/4K3 w - - 0 1").whitePassed.Has(d5));
  EXPECT_FALSE(analysed("4k3/p7/4p3/3P4/8/8/8/4K3 w - - 0 1").whitePassed.Has(d5));
  EXPECT_EQ(analysed("4k3/8/8/8/3p4/8/P7/4K3 b - - 0 1").blackPassed, On({d4}));
  EXPECT_EQ(analysed("4k3/8/8/8/3p4/8/P7/4K3 b - - 0 1").whitePassed, On({a2}));
}

TEST_F(PawnStructureTest, KingShelter) {
  struct Case {
    const char* fen;
    int white, black;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", 0, 0},
      {"6k1/5ppp/8/8/8/6P1/5P1P/6K1 w - - 0 1", -20, 0},  // g3: -10 on the file, -10 for the hole
      {"6k1/5ppp/8/8/8/6P1/5PBP/6K1 w - - 0 1", -10, 0},  // a bishop covers g2
      {"6k1/5p1p/6p1/8/8/8/5PPP/6K1 w - - 0 1", 0, -20},
      {"2k5/ppp5/8/8/8/8/PPP5/2K5 w - - 0 1", 0, 0},
      {"2k5/pp6/8/8/8/8/PP6/2K5 w - - 0 1", -40, -40},  // no pawn on the c-file
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", -40, -40},      // four open centre files
  };
  for (const Case& c : cases) {
    CChessPosition position = Position(c.fen);
    CPawnRecord record;
    record.Analyse(position);
    EXPECT_EQ(KingShelterWhite(position, position.kingSquare[kWhite], record), c.white) << c.fen;
    EXPECT_EQ(KingShelterBlack(position, position.kingSquare[kBlack], record), c.black) << c.fen;
  }
}

TEST_F(PawnStructureTest, KingAndPawnAgainstKing) {
  struct Case {
    const char* fen;
    int score;  // side to move's view
  } cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 101},   // inside the square, no rule applies
      {"8/8/8/8/8/8/4P3/k3K3 w - - 0 1", 401},    // outside the square
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", -101},
      {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", 101},   // the same for a black pawn
      {"k3K3/4p3/8/8/8/8/8/8 b - - 0 1", 401},
      {"k7/8/8/8/8/8/P7/4K3 w - - 0 1", 0},       // rook pawn with the king in front
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 404},   // the king on the sixth in front wins
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -404},
      {"8/8/3k4/8/3KP3/8/8/8 w - - 0 1", 0},       // opposition lost with the attacker to move
      {"8/8/3k4/8/3KP3/8/8/8 b - - 0 1", -103},
      {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", -403},   // opposition in front with the defender to move
      {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 103},
  };
  for (const Case& c : cases) EXPECT_EQ(EvaluateKpk(Position(c.fen)), c.score) << c.fen;
}

TEST_F(PawnStructureTest, WrongBishopForTheRookPawn) {
  EXPECT_TRUE(IsDrawishMaterial(Position("1k6/8/8/8/8/8/P7/2B1K3 w - - 0 1")));
  EXPECT_FALSE(IsDrawishMaterial(Position("1k6/8/8/8/8/8/P7/3BK3 w - - 0 1")));
  EXPECT_FALSE(IsDrawishMaterial(Position("8/8/1k6/8/8/8/P7/2B1K3 w - - 0 1")));
  EXPECT_TRUE(IsDrawishMaterial(Position("4k3/7p/8/8/8/8/8/2b3K1 w - - 0 1")));
  EXPECT_FALSE(IsDrawishMaterial(Position("4k3/7p/8/8/8/8/8/1b4K1 w - - 0 1")));
}

TEST_F(PawnStructureTest, PawnRaceGivesTheDefenderTheTempo) {
  auto race = [](const char* fen, bool white) {
    CChessPosition position = Position(fen);
    CPawnRecord record;
    record.Analyse(position);
    return white ? PawnRaceWhite(position, record) : PawnRaceBlack(position, record);
  };
  EXPECT_EQ(race("8/8/8/8/8/8/4P3/k3K3 w - - 0 1", true), 6);
  EXPECT_EQ(race("8/8/8/8/8/8/4P3/k3K3 b - - 0 1", true), 0);  // still on rank 2
  EXPECT_EQ(race("8/8/8/8/7k/8/4P3/4K3 w - - 0 1", true), 0);  // inside the square
  EXPECT_EQ(race("4K2k/4p3/8/8/8/8/8/8 w - - 0 1", false), 0);
  EXPECT_EQ(race("K3k3/4p3/8/8/8/8/8/8 b - - 0 1", false), 6);
  EXPECT_EQ(race("8/8/8/4P3/8/8/8/k3K3 w - - 0 1", true), 3);
  EXPECT_EQ(race("8/8/4K3/4P3/8/8/8/k7 w - - 0 1", true), 4);  // its own king stands in the way
}

}  // namespace
}  // namespace chess::test
