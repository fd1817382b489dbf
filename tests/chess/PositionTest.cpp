/*
 * Checks the chess position's incremental state: piece placement, material, keys, castling rights
 * and move history. Known positions come in as FEN text, moves are made on them, and the result is
 * compared with a fixed value, with a rebuild from the board, or with a copy saved earlier. The
 * helpers expectConsistent and expectEveryMoveTakesBack do the two copy comparisons, and the
 * random games run them at each ply. Moves must be taken back in reverse order, since each one is
 * undone from the state the next one left.
 */
#include <bit>
#include <random>

#include "ChessTestUtil.h"
#include "chess/Bitboard.h"
#include "chess/Zobrist.h"

namespace chess::test {
namespace {

using PositionTest = ChessTest;

TEST_F(PositionTest, StartPositionKeysAndMaterial) {
  CChessPosition& start = gamePosition;
  EXPECT_TRUE(start.valid);
  // With pawns at 100, rooks at 500 and the queen at 925, as the promotion test shows, the pawns,
  // rooks and queen give 800 + 1000 + 925 = 2725. The two bishops and two knights make up the
  // other 1250, and the king adds nothing.
  EXPECT_EQ(start.material[kWhite], 3975);
  EXPECT_EQ(start.material[kBlack], 3975);
  // Each hex digit counts one piece type. The low five are White's, with the queen highest and the
  // pawns lowest (1, 2, 2, 2, 8), and the next five are Black's.
  EXPECT_EQ(start.materialKey, 0x1222812228ull);
  uint64_t pawnKey = 0;
  // Squares are numbered from a8 = 0 along each rank down to h1 = 63, so Black's pawns start on 8
  // to 15 and White's on 48 to 55.
  for (Square s = 8; s < 16; ++s) pawnKey ^= PieceKey(kPawn, kBlack, s);
  for (Square s = 48; s < 56; ++s) pawnKey ^= PieceKey(kPawn, kWhite, s);
  // Only the upper 32 bits are compared: in the start position they must hold the pawns' keys and
  // nothing from the other pieces.
  EXPECT_EQ(start.hashKey >> 32, pawnKey >> 32);
  EXPECT_EQ(start.GetFen(), CChessPosition::kStartFen);
}

TEST_F(PositionTest, BitScanFindsEveryBit) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    // The growing shift thins out the high bits. At i % 64 = 63 the value is just 0 or 1, so empty
    // and single-bit sets turn up too.
    uint64_t value = random() >> (i % 64);
    Bitboard set{value};
    // std::countr_zero(0) gives 64, while the bitboard functions report an empty set as -1.
    int expected = value ? std::countr_zero(value) : -1;
    ASSERT_EQ(LowestBitIndex(set), expected);
    ASSERT_EQ(PopCount(set), std::popcount(value));
    // This call removes the bit, so the checks that need the whole set come before it.
    ASSERT_EQ(PopLowestBit(set), expected);
    ASSERT_EQ(PopCount(set), value ? std::popcount(value) - 1 : 0);
  }
  Bitboard empty;
  EXPECT_EQ(PopLowestBit(empty), -1);
  EXPECT_EQ(PopCount(empty), 0);
}

TEST_F(PositionTest, ValidityRules) {
  struct Case {
    const char* fen;
    bool valid;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", false},         // two white kings
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", false},            // no black king
      {"4k3/8/8/8/8/PPPPPPPP/P7/4K3 w - - 0 1", false},  // nine pawns
      {"3Pk3/8/8/8/8/8/8/4K3 b - - 0 1", false},         // pawn on the last rank
      {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", false},         // pawn on the first rank
      {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", false},         // the side not to move is in check
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Position(c.fen).valid != 0, c.valid) << c.fen;
}

// The incremental state must equal what a rebuild from the board gives.
void expectConsistent(const CChessPosition& position) {
  // The copy carries over whatever BuildBitboards does not recompute, so a difference can only
  // come from the state it derives.
  CChessPosition rebuilt = position;
  rebuilt.BuildBitboards();
  // A failing ASSERT leaves this helper alone; the caller runs on unless it asks HasFatalFailure.
  ASSERT_EQ(rebuilt, position) << position.GetFen();
}

void expectEveryMoveTakesBack(CChessPosition& position) {
  MoveList legal;
  position.GenerateLegalMoves(position.sideToMove, legal);
  const CChessPosition before = position;
  for (const MoveEntry& entry : legal) {
    position.MakeMove(entry);
    expectConsistent(position);
    position.UnmakeMove();
    ASSERT_EQ(position, before) << MoveToText(entry) << " in " << before.GetFen();
  }
  // The null move is tried in whatever position the game has reached, even with the side to move
  // in check.
  position.MakeNullMove();
  position.UnmakeNullMove();
  ASSERT_EQ(position, before);
}

TEST_F(PositionTest, RandomGamesTakeBackToTheIdenticalPosition) {
  const char* starts[] = {CChessPosition::kStartFen, kKiwipete,
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
  std::mt19937 random(20240611);
  for (const char* fen : starts) {
    for (int game = 0; game < 4; ++game) {
      CChessPosition position = Position(fen);
      const CChessPosition original = position;
      int played = 0;
      // The counter lives outside the loop because it tells the unwinding below how many moves to
      // take back, fewer than 80 if the game ended early.
      for (; played < 80; ++played) {
        expectEveryMoveTakesBack(position);
        if (HasFatalFailure()) return;
        MoveList legal;
        position.GenerateLegalMoves(position.sideToMove, legal);
        // Mate or stalemate ends the game here, which also keeps the modulo below from dividing by
        // zero.
        if (legal.empty()) break;
        position.MakeMove(legal[random() % legal.size()]);
      }
      for (int i = 0; i < played; ++i) position.UnmakeMove();
      ASSERT_EQ(position, original) << fen;
    }
  }
}

struct MoveCase {
  const char* fen;
  const char* move;
  const char* after;
};

TEST_F(PositionTest, SpecialMovesChangeTheRightSquares) {
  const MoveCase cases[] = {
      // a double step sets the en passant square; the next move clears it
      {CChessPosition::kStartFen, "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "g8f6",
       "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 2"},
      // en passant removes the pawn behind the target square
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "4k3/8/8/8/8/3p4/8/4K3 w - - 0 2"},
      // castling moves the rook; a king or rook move drops rights
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 1 2"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2", "r3k2r/8/8/8/8/8/R7/4K2R b Kkq - 1 1"},
      // a rook captured on its corner takes its right with it
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1"},
      {"r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq - 0 1", "g2h1", "r3k2r/8/8/8/8/8/8/R3K2b w Qkq - 0 2"},
      // promotion with capture
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", "1N2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
  };
  for (const MoveCase& c : cases) {
    CChessPosition position = Position(c.fen);
    position.MakeMove(LegalMove(position, c.move));
    // The whole FEN is compared, so the counters count too: after g8f6 the halfmove clock goes
    // from 0 to 1 and the move number from 1 to 2.
    EXPECT_EQ(position.GetFen(), c.after) << c.move;
    expectConsistent(position);
  }
}

TEST_F(PositionTest, CastlingSetsTheHasCastledBit) {
  CChessPosition position = Position("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  position.MakeMove(LegalMove(position, "e1g1"));
  // White's castled bit replaces both of White's rights, while Black's two stay as they were.
  EXPECT_EQ(position.castling, kWhiteCastledKing | kBlackKingSide | kBlackQueenSide);
  EXPECT_EQ(position.kingSquare[kWhite], 62);
  position.MakeMove(LegalMove(position, "e8c8"));
  EXPECT_EQ(position.castling, kWhiteCastledKing | kBlackCastledQueen);
}

TEST_F(PositionTest, PromotionCaptureMovesMaterial) {
  CChessPosition position = Position("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  position.MakeMove(LegalMove(position, "a7b8q"));
  EXPECT_EQ(position.material[kWhite], 925);
  EXPECT_EQ(position.material[kBlack], 0);
  // One white queen is a 1 in the fifth hex digit. The pawn's digit and Black's rook digit must
  // both have gone back to zero.
  EXPECT_EQ(position.materialKey, 0x10000ull);
  position.UnmakeMove();
  EXPECT_EQ(position.material[kWhite], 100);
  EXPECT_EQ(position.material[kBlack], 500);
}

TEST_F(PositionTest, SecondRookOnACapturedCornerCannotCastle) {
  CChessPosition position = Position("4k2r/8/6N1/8/8/8/7r/4K3 w k - 0 1");
  // The knight takes the h8 rook, the other rook retakes on h8, and the king move hands the turn
  // to Black. King and rook then stand as if ready to castle, but the right went with the first
  // rook.
  Play(position, {"g6h8", "h2h8", "e1d1"});
  EXPECT_EQ(position.GetFen(), "4k2r/8/8/8/8/8/8/3K4 b - - 1 2");
  for (const std::string& move : LegalTexts(position)) EXPECT_NE(move, "e8g8");
}

TEST_F(PositionTest, RepetitionsCountUntilAnIrreversibleMove) {
  CChessPosition position = gamePosition;
  int game = 0, search = 0;
  const std::vector<std::string> shuffle = {"g1f3", "g8f6", "f3g1", "f6g8"};
  Play(position, shuffle);
  position.CountRepetitions(0, game, search);
  EXPECT_EQ(game, 2);
  Play(position, shuffle);
  position.CountRepetitions(0, game, search);
  EXPECT_EQ(game, 3);
  // The newest plies belong to the search path.
  position.CountRepetitions(4, game, search);
  // The position has stood on the board after plies 0, 4 and 8. With the newest four plies given
  // to the search, the last two occurrences count there and the first one for the game.
  EXPECT_EQ(search, 2);
  EXPECT_EQ(game, 1);

  // Castling and walking king and rook back restores the key. The record of the castling move
  // still holds the key before it, but the scan goes no further: the shuffle before is not seen.
  position = Position("4k3/8/8/8/8/8/8/1N2K2R w K - 0 1");
  const uint64_t key = position.hashKey;
  Play(position, {"b1c3", "e8d8", "c3b1", "d8e8", "e1g1", "e8d8", "f1f2", "d8e8", "g1f1", "e8d8", "f1e1", "d8e8",
                  "f2h2", "e8d8", "h2h1", "d8e8"});
  // The key matches although White has lost the right to castle, so equal keys do not imply equal
  // rights.
  ASSERT_EQ(position.hashKey, key);
  position.CountRepetitions(0, game, search);
  // The position occurred after plies 0, 4 and 16. The scan ends at the castling record, which
  // holds the key of ply 4, so the count is 2 and not 3.
  EXPECT_EQ(game, 2);
}

TEST_F(PositionTest, RecaptureNeedsTwoPieceCapturesOnOneSquare) {
  CChessPosition position = Position("4k3/8/2n5/3b4/4N3/8/8/3QK3 w - - 0 1");
  Play(position, {"e4c5", "c6b4", "d1d5"});
  // The last move captures on d5, but the move before it was quiet.
  EXPECT_FALSE(position.IsRecapture());
  position = Position("4k3/8/2n5/3b4/4N3/8/8/3QK3 w - - 0 1");
  Play(position, {"d1d5", "c6b4"});
  // Here the capture comes first and the last move is the quiet one.
  EXPECT_FALSE(position.IsRecapture());
  position = Position("4k3/4r3/8/4b3/8/8/8/4RK2 w - - 0 1");
  Play(position, {"e1e5", "e7e5"});
  EXPECT_TRUE(position.IsRecapture());
  position = Position("4k3/4r3/8/4p3/8/8/8/4RK2 w - - 0 1");
  Play(position, {"e1e5", "e7e5"});
  EXPECT_FALSE(position.IsRecapture());  // the first capture took a pawn
}

}  // namespace
}  // namespace chess::test
