/*
 * Checks what the search uses to try promising moves first: the exchange value of a capture, the
 * score given to each kind of move, the order the picker hands moves out in, and the history
 * counters. Lower scores stand for better moves, so the hash move sits at -20000 and a quiet move
 * at minus its history count. The picker is judged against a reference that scores and sorts the
 * whole list. History is a table outside the tests, which they write directly and through
 * UpdateHistory.
 */
#include <limits>
#include <random>

#include "ChessTestUtil.h"
#include "chess/CMovePicker.h"
#include "chess/MoveOrder.h"

namespace chess::test {
namespace {

using MoveOrderTest = ChessTest;

// The attackers are gathered for the destination square, for both sides, from the position before
// the move is made; StaticExchange then plays the captures out on those lists.
int exchangeOf(CChessPosition& position, const std::string& text) {
  MoveEntry move = LegalMove(position, text);
  AttackerList lists[2];
  BuildAttackerLists(position, MoveTo(move.move), lists);
  return StaticExchange(position, MoveFrom(move.move), MoveTo(move.move), lists);
}

// Gains are from the mover's view, and either side may stop capturing. Queen takes pawn is 100 -
// 925 = -825. In the second case the bishop would win a pawn on d5 but fall to the queen, so the
// knight's 310 stands. Without the queen behind it, the rook on e2 would gain 500 - 500 = 0.
TEST_F(MoveOrderTest, StaticExchange) {
  struct Case {
    const char* name;
    const char* fen;
    const char* move;
    int gain;
  } cases[] = {
      {"queen takes a defended pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -825},
      {"the bishop does not recapture", "b3k3/8/8/3n4/4P3/8/8/3QK3 w - - 0 1", "e4d5", 310},
      {"undefended victim", "4k3/8/8/3r4/8/8/8/3QK3 w - - 0 1", "d1d5", 500},
      {"en passant is worth no victim", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
      {"en passant recaptured by the king", "8/4k3/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", -100},
      {"the queen behind the rook counts", "4r1k1/4r3/8/8/8/8/4R3/4QK2 w - - 0 1", "e2e7", 500},
      {"a rook takes and is lost to the king", "4k3/3p4/8/8/8/8/8/3RK3 w - - 0 1", "d1d7", -400},
  };
  for (const Case& c : cases) {
    CChessPosition position = Position(c.fen);
    EXPECT_EQ(exchangeOf(position, c.move), c.gain) << c.name;
  }
}

TEST_F(MoveOrderTest, ScoresByKind) {
  CChessPosition position = Position("k2r4/4P3/8/8/8/2p5/8/3QK2R w K - 0 1");
  MoveList moves;
  position.GenerateCaptures(moves, kFullMask);
  position.GenerateQuietMoves(moves, kFullMask);
  const MoveWord hash = LegalMove(position, "h1h5").move;
  const MoveWord killer = LegalMove(position, "d1d4").move;
  history[kWhite][60][52] = 300;  // e1e2
  ScoreMoves(moves, position, hash, killer);
  auto scoreOf = [&](const std::string& text) {
    for (const MoveEntry& entry : moves)
      if (MoveToText(entry) == text) return entry.score;
    // Zero is also a real score, as for d1c2, so a move absent from the list has to be reported
    // here.
    ADD_FAILURE() << text;
    return 0;
  };
  EXPECT_EQ(scoreOf("h1h5"), -20000);
  EXPECT_EQ(scoreOf("d1d4"), -15000);
  // A promotion counts the new piece plus any victim: e7d8n comes to -(500 + 310) - 11900 =
  // -12710, lower than the plain rook capture d1d8 at -12500.
  EXPECT_EQ(scoreOf("e7e8q"), -925 - 11900);
  EXPECT_EQ(scoreOf("e7d8n"), -(500 + 310) - 11900);
  EXPECT_EQ(scoreOf("d1d8"), -500 - 12000);  // nothing defends d8
  EXPECT_EQ(scoreOf("d1c2"), 0);
  EXPECT_EQ(scoreOf("e1e2"), -300);

  ScoreMoves(moves, position, hash, hash);  // the hash move wins over the killer
  EXPECT_EQ(scoreOf("h1h5"), -20000);
}

// The picker hands out the sorted order, scores included, whichever moves are hash move and
// killer; the captures below the least gain are left out and the rest keep their order. The last
// position has more moves than the picker defers.
TEST_F(MoveOrderTest, PickerHandsOutTheSortedOrder) {
  const char* starts[] = {kKiwipete, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"};
  std::mt19937 random(3);
  auto check = [&](const CChessPosition& position) {
    MoveList moves;
    position.GenerateCaptures(moves, kFullMask);
    position.GenerateQuietMoves(moves, kFullMask);
    // An empty list would make the modulo below divide by zero.
    if (moves.empty()) return;
    const MoveWord hash = moves[random() % moves.size()].move, killer = moves[random() % moves.size()].move;
    for (int leastGain : {std::numeric_limits<int>::min(), 100, 400}) {
      MoveList sorted = moves;
      ScoreMoves(sorted, position, hash, killer);
      SortMoves(sorted);
      // The limit applies to the hash move and killer too. With a least gain of 400, taking a
      // knight (310) goes and taking a rook (500) stays; the lowest int leaves out nothing.
      std::erase_if(sorted, [&](const MoveEntry& e) {
        const int gain = kPieceValue[KindOf(position.board[MoveTo(e.move)])] + kPieceValue[MovePromotion(e.move)];
        return IsCapture(e.move) && gain < leastGain;  // en passant takes nothing
      });
      // The picker gets its own copy, so the next least gain starts again from the moves as
      // generated.
      MoveList picked, list = moves;
      CMovePicker picker(list, position, hash, killer, leastGain);
      for (MoveEntry entry; picker.Next(entry);) picked.push_back(entry);
      ASSERT_EQ(picked, sorted) << position.GetFen() << " least gain " << leastGain;
    }
  };
  for (int game = 0; game < 30; ++game) {
    // The 3 is the length of starts and has to change with it.
    CChessPosition position = Position(starts[game % 3]);
    for (int ply = 0; ply < 60; ++ply) {
      check(position);
      MoveList legal;
      position.GenerateLegalMoves(position.sideToMove, legal);
      if (legal.empty()) break;
      position.MakeMove(legal[random() % legal.size()]);
    }
  }
  check(Position("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1"));
}

TEST_F(MoveOrderTest, HistoryHalvesEveryCounterAtTheLimit) {
  history[kWhite][1][2] = 1000;
  history[kBlack][5][6] = 3;
  UpdateHistory(kWhite, 52, 36, 13 * kOnePly);
  EXPECT_EQ(history[kWhite][52][36], 8192);
  EXPECT_EQ(history[kWhite][1][2], 1000);
  // The first update added 2^13 = 8192 and halved nothing. This one reaches 16384, so the whole
  // table is halved, both sides included: 1000 becomes 500 and 3 rounds down to 1.
  UpdateHistory(kWhite, 52, 36, 13 * kOnePly);
  EXPECT_EQ(history[kWhite][52][36], 8192);
  EXPECT_EQ(history[kWhite][1][2], 500);
  EXPECT_EQ(history[kBlack][5][6], 1);
  UpdateHistory(kBlack, 5, 6, 20 * kOnePly);
  EXPECT_LT(history[kBlack][5][6], 12000);
  ClearHistory();
  EXPECT_EQ(history[kWhite][52][36], 0);
}

}  // namespace
}  // namespace chess::test
