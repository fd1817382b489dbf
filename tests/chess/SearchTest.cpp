#include <chrono>
#include <thread>

#include "ChessTestUtil.h"
#include "chess/CChessRecord.h"
#include "chess/Search.h"
#include "chess/SearchSignature.h"

namespace chess::test {
namespace {

class SearchTest : public ChessTest {
 protected:
  static bool ThinkOn(const std::string& fen, int thinkMs) {
    gamePosition.SetFen(fen, true);
    thinkTimeMs = thinkMs;
    return Think();
  }

  // Whether the move leaves the opponent mated.
  static bool Mates(const MoveEntry& move) {
    CChessPosition position = gamePosition;
    position.MakeMove(move);
    MoveList replies;
    position.GenerateLegalMoves(position.sideToMove, replies);
    return replies.empty() && position.InCheck(position.sideToMove);
  }
};

TEST_F(SearchTest, FindsMateInOne) {
  const char* fens[] = {
      "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",    // back rank
      "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1",    // the same for black
      "6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1",    // smothered
      "k7/2P5/1K6/8/8/8/8/8 w - - 0 1",       // by promotion
      "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
  };
  for (const char* fen : fens) {
    ASSERT_TRUE(ThinkOn(fen, 3000)) << fen;
    EXPECT_EQ(bestScore, kMateScore - 1) << fen;
    EXPECT_TRUE(Mates(rootMoves[0])) << fen << " " << MoveToText(rootMoves[0]);
    EXPECT_LE(iterationDepth, 3) << fen;  // the search ends one iteration after the mate
  }
}

TEST_F(SearchTest, FindsMateInTwo) {
  struct Case {
    const char* fen;
    const char* first;  // the only first move that mates in two, or "" when there are several
  } cases[] = {
      {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", "a1a6"},
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", ""},
      {"1r4k1/r7/8/8/8/8/8/7K b - - 0 1", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ThinkOn(c.fen, 5000)) << c.fen;
    EXPECT_EQ(bestScore, kMateScore - 3) << c.fen;
    ASSERT_GE(rootMoves.size(), 3u) << c.fen;
    if (*c.first) {
      EXPECT_EQ(MoveToText(rootMoves[0]), c.first);
    }
    // The line's reply and the mate that follows it.
    CChessPosition position = gamePosition;
    position.MakeMove(rootMoves[0]);
    position.MakeMove(rootMoves[1]);
    MoveList replies;
    position.MakeMove(rootMoves[2]);
    position.GenerateLegalMoves(position.sideToMove, replies);
    EXPECT_TRUE(replies.empty() && position.InCheck(position.sideToMove)) << c.fen;
  }
}

TEST_F(SearchTest, SingleLegalMoveReturnsAfterTheFirstIteration) {
  ASSERT_TRUE(ThinkOn("7k/8/8/8/8/8/8/K5R1 b - - 0 1", 60000));
  EXPECT_EQ(iterationDepth, 1);
  EXPECT_EQ(MoveToText(rootMoves[0]), "h8h7");
}

TEST_F(SearchTest, ZeroThinkTimeStillGivesAMove) {
  ASSERT_TRUE(ThinkOn(CChessPosition::kStartFen, 0));
  ASSERT_FALSE(rootMoves.empty());
  MoveEntry parsed;
  EXPECT_TRUE(CChessRecord::ParseLegalMove(MoveToText(rootMoves[0]), parsed));
}

// The nodes each signature position took at depth 5 before the engine was made faster: any change
// of move order, pruning or evaluation shows here. A second run shows that nothing searched
// before it counts.
TEST_F(SearchTest, SignatureSearchesVisitTheSameNodes) {
  constexpr uint64_t kNodes[5] = {52848, 330197, 103120, 42490, 51996};
  for (int run = 0; run < 2; ++run) {
    const auto searches = RunSearchSignature(5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(searches[i].nodes, kNodes[i]) << kSignaturePositions[i];
  }
}

// After a fail-low at the root the search runs past its think time, but no further than four
// times it. Both lost endgames fail low at depth 9 and the re-search took most of a minute; the
// think time is set from this machine's time to depth 8, so that the fail-low comes within it.
TEST_F(SearchTest, AFailLowOverrunsTheThinkTimeFourTimesAtMost) {
  using Clock = std::chrono::steady_clock;
  const auto msSince = [](Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  for (const char* fen : {"1R6/8/6P1/p1p2K2/5R2/1k6/1b6/8 b - - 4 65", "8/p4p1k/5qp1/3Q4/2P1K2P/4P3/5r2/8 w - - 0 42"}) {
    maxDepth = 8;
    Clock::time_point start = Clock::now();
    ASSERT_TRUE(ThinkOn(fen, 3600 * 1000));
    const long long toDepth8 = msSince(start);
    maxDepth = 50;
    const int thinkMs = static_cast<int>(std::max(2 * toDepth8, 50ll));
    start = Clock::now();
    ASSERT_TRUE(ThinkOn(fen, thinkMs));
    EXPECT_LE(msSince(start), 4 * thinkMs + 250) << fen << ": think time " << thinkMs << " ms";
  }
}

TEST_F(SearchTest, RefusesAnInvalidPosition) { EXPECT_FALSE(ThinkOn("4k3/8/8/8/8/8/8/3KK3 w - - 0 1", 100)); }

TEST_F(SearchTest, ResignsAHopelessGameWithTimeLeft) {
  const char* lost = "kqr5/8/8/8/8/8/8/4K3 w - - 0 1";
  EXPECT_TRUE(ThinkOn(lost, 200));  // without a time control it always moves
  ChessEngineCommand("level 100 1");
  gamePosition.SetFen(lost, true);
  EXPECT_FALSE(Think());
  EXPECT_LT(bestScore, -700);
  EXPECT_FALSE(rootMoves.empty());
  EXPECT_LT(transTable.timeLeftMs, 60000);
}

TEST_F(SearchTest, RepetitionsScoreAsDraws) {
  gamePosition.SetFen(CChessPosition::kStartFen, true);
  Play(gamePosition, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
  stopState = kRunning;
  searchMode = kThinking;
  iterationDepth = 1;
  MoveList line;
  EXPECT_EQ(SearchRoot(gamePosition, 2 * kOnePly, -kInfinity, kInfinity, line), 0);
  // Inside the tree one earlier occurrence on the search path is enough.
  searchPosition.SetFen(CChessPosition::kStartFen, false);
  Play(searchPosition, {"g1f3", "g8f6", "f3g1", "f6g8"});
  EXPECT_EQ(SearchPvs(2 * kOnePly, -100, 100, nullptr, 4, false), 0);
  searchMode = kIdle;
}

// "new" from the main thread while the worker searches: the search returns within a node and
// the new game starts from the start position.
TEST_F(SearchTest, NewGameStopsARunningSearch) {
  CChessRecord::NewGame();
  CChessRecord::ApplyMove(LegalMove(gamePosition, "e2e4"));
  thinkTimeMs = 60000;
  bool found = true;
  std::thread worker([&] {
    MoveEntry move;
    found = CChessRecord::ComputeMove(move);
  });
  // The worker holds the engine while it searches; a loaded machine may start it late.
  while (GetEngineMutex().try_lock()) {
    GetEngineMutex().unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto asked = std::chrono::steady_clock::now();
  CChessRecord::NewGame();
  worker.join();
  const auto waited = std::chrono::steady_clock::now() - asked;
  EXPECT_FALSE(found);
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_EQ(gamePosition.GetFen(), CChessPosition::kStartFen);
  EXPECT_TRUE(CChessRecord::GetMoves().empty());
}

}  // namespace
}  // namespace chess::test
