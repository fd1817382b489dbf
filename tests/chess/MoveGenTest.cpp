#include <algorithm>
#include <random>

#include "ChessTestUtil.h"
#include "chess/Bitboard.h"
#include "chess/Perft.h"
#include "chess/SliderAttacks.h"

namespace chess::test {
namespace {

struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  uint64_t nodes;
};

// Published counts; the depths keep each case to a few seconds under the sanitizers.
const PerftCase kPerftCases[] = {
    {"Start", CChessPosition::kStartFen, 5, 4865609},
    {"Kiwipete", kKiwipete, 4, 4085603},
    {"EndgameRooks", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"PromotionsMirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    {"DiscoveredChecks", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"Middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
};

class PerftTest : public ChessTest, public ::testing::WithParamInterface<PerftCase> {};

TEST_P(PerftTest, MatchesPublishedCount) {
  CChessPosition position = Position(GetParam().fen);
  const CChessPosition before = position;
  EXPECT_EQ(Perft(position, GetParam().depth), GetParam().nodes);
  EXPECT_EQ(position, before);
}

INSTANTIATE_TEST_SUITE_P(Positions, PerftTest, ::testing::ValuesIn(kPerftCases),
                         [](const auto& info) { return std::string(info.param.name); });

using MoveGenTest = ChessTest;

TEST_F(MoveGenTest, StartPositionInGeneratorOrder) {
  const std::vector<std::string> expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3",
                                             "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                             "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
  EXPECT_EQ(LegalTexts(gamePosition), expected);
}

TEST_F(MoveGenTest, SeventhRankPawnPromotesPushFirstThenTowardsTheHFile) {
  CChessPosition position = Position("3n1r2/4P2k/8/8/8/8/8/4K3 w - - 0 1");
  MoveList captures;
  position.GeneratePawnCaptures(captures, kFullMask);
  const std::vector<std::string> expected = {"e7e8q", "e7e8r", "e7e8b", "e7e8n", "e7f8q", "e7f8r",
                                             "e7f8b", "e7f8n", "e7d8q", "e7d8r", "e7d8b", "e7d8n"};
  EXPECT_EQ(Texts(captures), expected);
}

TEST_F(MoveGenTest, ChecksLeaveOnlyEvasions) {
  struct Case {
    const char* name;
    const char* fen;
    std::vector<std::string> legal;
  } cases[] = {
      // knight check: the rook and bishop may only take the knight
      {"knight", "4k3/8/8/8/8/3n4/8/R3KB2 w - - 0 1", {"f1d3", "e1d1", "e1d2", "e1e2"}},
      // double check from rook and knight: king moves only, though the bishop could take either
      {"double", "4r1k1/8/8/1B6/8/3n4/8/R3K3 w - - 0 1", {"e1d1", "e1f1", "e1d2"}},
  };
  for (Case& c : cases) {
    CChessPosition position = Position(c.fen);
    std::vector<std::string> legal = LegalTexts(position);
    std::sort(legal.begin(), legal.end());
    std::sort(c.legal.begin(), c.legal.end());
    EXPECT_EQ(legal, c.legal) << c.name;
  }
}

TEST_F(MoveGenTest, CastlingRules) {
  struct Case {
    const char* fen;
    const char* castle;
    bool legal;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
      {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", false},   // piece on b1: not generated
      {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},   // b1 may be attacked...
      {"4k2r/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},    // ...and an attacked rook may castle
      {"4kr2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},   // through an attacked f1
      {"4k1r1/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},  // into check
      {"4r1k1/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false},  // out of check
      {"2k5/8/8/8/8/8/8/R3K1r1 w Q - 0 1", "e1c1", false},  // out of check along the rank
      {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", false},   // through an attacked d1
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", true},
      {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", "e8g8", false},
      {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", "e8c8", true},
  };
  for (const Case& c : cases) {
    CChessPosition position = Position(c.fen);
    std::vector<std::string> legal = LegalTexts(position);
    EXPECT_EQ(std::count(legal.begin(), legal.end(), c.castle), c.legal ? 1 : 0) << c.fen;
  }
}

TEST_F(MoveGenTest, EnPassantThatExposesTheKingIsRejected) {
  CChessPosition position = Position("8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1");
  std::vector<std::string> legal = LegalTexts(position);
  EXPECT_EQ(std::count(legal.begin(), legal.end(), "e5d6"), 0);
  position = Position("8/8/8/K2pP3/8/8/8/4k3 w - d6 0 1");
  legal = LegalTexts(position);
  EXPECT_EQ(std::count(legal.begin(), legal.end(), "e5d6"), 1);
}

// The table look-ups give what walking each line to its first occupied square gives.
TEST_F(MoveGenTest, SliderAttacksMatchTheLinesWalked) {
  std::mt19937_64 random(11);
  for (Square s = 0; s < 64; ++s)
    for (int i = 0; i < 300; ++i) {
      const Bitboard occupied{random() & random() & (i % 2 ? random() : ~0ull)};
      Bitboard walked[2];
      for (int d = 0; d < kDirectionCount; ++d)
        for (int t = nextSquare[d][s]; t >= 0; t = nextSquare[d][t]) {
          walked[d >= kNorthEast] |= setMask[t];
          if (occupied.Has(t)) break;
        }
      ASSERT_EQ(RookAttacks(s, occupied), walked[0]) << s;
      ASSERT_EQ(BishopAttacks(s, occupied), walked[1]) << s;
    }
}

// Calls visit on every position of random games from the starts, the game starting at starts[game %
// count]; a game ends at its ply limit, without a legal move or at the first fatal failure.
template <size_t count, class Visit>
void forEachPositionOfRandomGames(const char* const (&starts)[count], unsigned seed, int games, int plies, Visit visit) {
  std::mt19937 random(seed);
  for (int game = 0; game < games; ++game) {
    CChessPosition position = Position(starts[game % count]);
    for (int ply = 0; ply < plies; ++ply) {
      visit(position);
      if (::testing::Test::HasFatalFailure()) return;
      MoveList legal;
      position.GenerateLegalMoves(position.sideToMove, legal);
      if (legal.empty()) break;
      position.MakeMove(legal[random() % legal.size()]);
    }
  }
}

// Answered from the position before the move, the legality test, the key the move will give and
// the count of legal moves agree with making each move and looking, over every move of random
// games.
TEST_F(MoveGenTest, MovesJudgedBeforeMakingAgreeWithMakingThem) {
  const char* const starts[] = {CChessPosition::kStartFen, kKiwipete, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                                "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"};
  forEachPositionOfRandomGames(starts, 5, 40, 80, [](const CChessPosition& position) {
    MoveList moves;
    position.GenerateCaptures(moves, kFullMask);
    position.GenerateQuietMoves(moves, kFullMask);
    const KingSafety safety = position.GetKingSafety();
    uint64_t legal = 0;
    for (const MoveEntry& entry : moves) {
      const bool fast = position.IsLegal(entry.move, safety);
      CChessPosition made = position;
      const bool castlingSafe = !IsCastling(entry.move) ||
                                (!made.IsSquareAttacked(MoveFrom(entry.move), 1 - made.sideToMove) &&
                                 !made.IsSquareAttacked((MoveFrom(entry.move) + MoveTo(entry.move)) / 2, 1 - made.sideToMove));
      made.MakeMove(entry);
      const bool slow = castlingSafe && !made.InCheck(position.sideToMove);
      ASSERT_EQ(fast, slow) << position.GetFen() << " " << MoveToText(entry);
      ASSERT_EQ(position.KeepsKingSafe(entry.move), slow) << position.GetFen() << " " << MoveToText(entry);
      made.ComputeHashKey();
      ASSERT_EQ(position.KeyAfter(entry.move), made.hashKey) << position.GetFen() << " " << MoveToText(entry);
      legal += slow;
    }
    ASSERT_EQ(position.CountLegalMoves(), legal) << position.GetFen();
  });
}

// Leaving out the captures of some pieces leaves the others in their order; a capture that
// promotes stays whatever it takes, as do en passant and quiet promotions.
TEST_F(MoveGenTest, CapturesOfPiecesOffTheVictimsAreLeftOut) {
  const char* const starts[] = {kKiwipete, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                                "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
                                "1n1r4/2P1k3/8/8/8/8/5K2/8 w - - 0 1"};
  forEachPositionOfRandomGames(starts, 9, 24, 40, [](const CChessPosition& position) {
    MoveList all;
    position.GenerateCaptures(all, kFullMask);
    for (int cheapest = kPawn; cheapest <= kQueen; ++cheapest) {
      Bitboard victims = kFullMask;
      for (int kind = kPawn; kind < cheapest; ++kind) victims &= ~position.pieces[1 - position.sideToMove][kind];
      MoveList expected, kept;
      for (const MoveEntry& entry : all)
        if (victims.Has(MoveTo(entry.move)) || MovePromotion(entry.move)) expected.push_back(entry);
      position.GenerateCaptures(kept, kFullMask, victims);
      ASSERT_EQ(kept, expected) << position.GetFen() << " cheapest " << cheapest;
    }
  });
}

TEST_F(MoveGenTest, AttackMaskStopsTheFirstAttacker) {
  CChessPosition position = Position("k7/8/8/8/R7/8/8/Q3K3 w - - 0 1");
  Bitboard mask;
  ASSERT_TRUE(position.IsSquareAttacked(0, kWhite, mask));  // a8, through the rook on a4
  EXPECT_EQ(mask, setMask[32] | setMask[24] | setMask[16] | setMask[8]);
  position = Position("k7/8/8/8/1R6/8/8/Q3K3 w - - 0 1");
  ASSERT_TRUE(position.IsSquareAttacked(0, kWhite, mask));
  EXPECT_EQ(mask, setMask[56] | between[56][0]);
  EXPECT_FALSE(position.IsSquareAttacked(63, kBlack, mask));
  EXPECT_EQ(mask, kFullMask);
}

bool directlyAttacks(const CChessPosition& position, int kind, Square from, Square target) {
  if (kind == kKnight) return knightAttacks[from].Has(target);
  const Bitboard& lines = kind == kQueen ? queenLines[from] : kind == kRook ? rookLines[from] : bishopLines[from];
  return lines.Has(target) && !(between[from][target] & position.allOccupied);
}

// Every quiet queen, rook, bishop or knight move that checks directly, and nothing else.
TEST_F(MoveGenTest, QuietChecksAreTheDirectOnes) {
  const char* fens[] = {kKiwipete, "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
                        "4k3/8/8/8/8/8/8/R2QK1N1 w - - 0 1", "3qk3/8/8/8/8/8/2r5/4K3 b - - 0 1"};
  size_t found = 0;
  for (const char* fen : fens) {
    CChessPosition position = Position(fen);
    const int side = position.sideToMove;
    MoveList checks, quiet;
    position.GenerateQuietChecks(checks, position.kingSquare[1 - side]);
    position.GenerateQueenMoves(quiet, kFullMask);
    position.GenerateRookMoves(quiet, kFullMask);
    position.GenerateBishopMoves(quiet, kFullMask);
    position.GenerateKnightMoves(quiet, kFullMask);
    std::vector<std::string> expected;
    for (const MoveEntry& entry : quiet) {
      const int kind = KindOf(position.board[MoveFrom(entry.move)]);
      position.MakeMove(entry);
      if (directlyAttacks(position, kind, MoveTo(entry.move), position.kingSquare[1 - side]))
        expected.push_back(MoveToText(entry));
      position.UnmakeMove();
    }
    std::vector<std::string> got = Texts(checks);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << fen;
    found += got.size();
  }
  EXPECT_GE(found, 10u);
}

}  // namespace
}  // namespace chess::test
