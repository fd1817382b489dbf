#include "ChessTestUtil.h"

namespace chess::test {
namespace {

class TransTableTest : public ChessTest {
 protected:
  void SetUp() override {
    ChessTest::SetUp();
    searchPosition = gamePosition;
  }
  // Keys chosen by hand, so that the index and the check byte are known.
  static void UseKey(uint64_t key) { searchPosition.hashKey = key; }
};

TEST_F(TransTableTest, MateScoresAreKeptAsDistanceFromTheNode) {
  UseKey(0x123456789ull);
  transTable.Store(4, 3 * kOnePly, -32760, kExactBound, 0x1234, kSingleReply);
  TTEntry entry;
  int score = 0;
  ASSERT_EQ(transTable.Probe(0, 0, -kInfinity, kInfinity, score, entry), kProbeCutoff);
  EXPECT_EQ(score, -32764);  // as written
  ASSERT_EQ(transTable.Probe(2, 0, -kInfinity, kInfinity, score, entry), kProbeCutoff);
  EXPECT_EQ(score, -32762);
  transTable.Store(3, 3 * kOnePly, 32762, kExactBound, 0x1234, 0);
  ASSERT_EQ(transTable.Probe(1, 0, -kInfinity, kInfinity, score, entry), kProbeCutoff);
  EXPECT_EQ(score, 32764);
}

TEST_F(TransTableTest, EntryPacking) {
  UseKey(0xABCDEF0123456789ull);
  transTable.Store(0, 5 * kOnePly + 7, 42, kLowerBound, 0x80C1C, kNullMoveFailed | kMateThreat);
  TTEntry entry;
  int score = 0;
  transTable.Probe(0, 0, -kInfinity, kInfinity, score, entry);
  EXPECT_EQ(entry.check, 0x12);  // bits 28-35 of the key
  EXPECT_EQ(entry.Depth(), 5);
  EXPECT_EQ(entry.Bound(), kLowerBound);
  EXPECT_EQ(entry.SearchId(), searchId);
  EXPECT_EQ(entry.Flags(), kNullMoveFailed | kMateThreat);
  EXPECT_EQ(entry.move, 0x80C1Cu);
  EXPECT_EQ(entry.score, 42);
}

// The table keeps an entry in one word: every score a search stores and every field of a move
// word come back unchanged.
TEST_F(TransTableTest, ExtremeScoresAndMoveFieldsSurviveTheStore) {
  const struct {
    int score, ply;
    MoveWord move;
  } cases[] = {
      {kInfinity, 0, MakeMoveWord(63, 0, kDoubleStepFlag | kCastleFlags | kEnPassantFlag | 7 << 16)},
      {-kInfinity, 0, MakeMoveWord(0, 63)},
      {1 - kInfinity, 0, kNoMove},
      {-kMateScore, kMaxPly, kWhiteQueenCastle},  // the mate moved by the ply on the way in
      {kMateScore, kMaxPly, kBlackKingCastle},
  };
  for (const auto& c : cases) {
    UseKey(0x0123456789ABCDEFull);
    transTable.Store(c.ply, 63 * kOnePly, c.score, kLowerBound, c.move, kSingleReply);
    TTEntry entry;
    int score = 0;
    EXPECT_EQ(transTable.Probe(c.ply, 0, -kInfinity, -kInfinity, score, entry), kProbeCutoff);
    EXPECT_EQ(entry.score, c.score) << c.score;
    EXPECT_EQ(entry.move, c.move) << c.score;
    EXPECT_EQ(entry.Depth(), 63);
    EXPECT_EQ(entry.Flags(), kSingleReply);
    transTable.Store(c.ply, 63 * kOnePly, c.score, kExactBound, c.move, 0);
    transTable.Probe(c.ply, 0, -kInfinity, kInfinity, score, entry);
    EXPECT_EQ(score, c.score) << c.score;
  }
}

TEST_F(TransTableTest, ProbeResults) {
  UseKey(0x5555000011112222ull);
  TTEntry entry;
  int score = 0;
  EXPECT_EQ(transTable.Probe(0, 0, -100, 100, score, entry), kProbeMiss);

  transTable.Store(0, 4 * kOnePly, 50, kUpperBound, 0x3C2C, 0);
  EXPECT_EQ(transTable.Probe(0, 4 * kOnePly, 20, 100, score, entry), kProbeFound);  // above alpha: no cut
  EXPECT_EQ(entry.move, 0x3C2Cu);                                                   // but the move orders
  EXPECT_EQ(transTable.Probe(0, 4 * kOnePly, 60, 100, score, entry), kProbeCutoff);
  EXPECT_EQ(score, 60);
  EXPECT_EQ(transTable.Probe(0, 5 * kOnePly, 60, 100, score, entry), kProbeFound);  // too shallow

  transTable.Store(0, 4 * kOnePly, 150, kLowerBound, 0x3C2C, 0);
  EXPECT_EQ(transTable.Probe(0, 4 * kOnePly, 20, 100, score, entry), kProbeCutoff);
  EXPECT_EQ(score, 100);

  AdvanceSearchId();  // another search: the move is still handed out, the score not
  EXPECT_EQ(transTable.Probe(0, 4 * kOnePly, 20, 100, score, entry), kProbeFound);
  EXPECT_EQ(entry.move, 0x3C2Cu);

  UseKey(0x5555000011112222ull + (static_cast<uint64_t>(transTable.ttEntries) << 28));  // same slot, other check
  EXPECT_EQ(transTable.Probe(0, 0, -100, 100, score, entry), kProbeMiss);
}

TEST_F(TransTableTest, DeeperEntriesOfTheCurrentSearchStay) {
  UseKey(0x77770000ABCDull);
  TTEntry entry;
  int score = 0;
  transTable.Store(0, 6 * kOnePly, 10, kExactBound, 1, 0);
  transTable.Store(0, 5 * kOnePly, 20, kExactBound, 2, 0);
  transTable.Probe(0, 0, -kInfinity, kInfinity, score, entry);
  EXPECT_EQ(score, 10);
  transTable.Store(0, 6 * kOnePly, 30, kExactBound, 3, 0);  // equal depth replaces
  transTable.Probe(0, 0, -kInfinity, kInfinity, score, entry);
  EXPECT_EQ(score, 30);
  AdvanceSearchId();  // an old entry may be overwritten by anything
  transTable.Store(0, 1 * kOnePly, 40, kExactBound, 4, 0);
  transTable.Probe(0, 0, -kInfinity, kInfinity, score, entry);
  EXPECT_EQ(score, 40);
  // A depth below zero is kept as zero, not as a deep entry.
  AdvanceSearchId();
  transTable.Store(0, -kOnePly, 50, kExactBound, 5, 0);
  transTable.Probe(0, 0, -kInfinity, kInfinity, score, entry);
  EXPECT_EQ(entry.Depth(), 0);
}

TEST_F(TransTableTest, ClearKeepsAllButTheCheckByte) {
  UseKey(0x000000000FFFFFFFull);  // bits 28-35 are 0
  transTable.Store(0, 2 * kOnePly, 77, kExactBound, MakeMoveWord(25, 9), 0);
  transTable.Clear();
  AdvanceSearchId();  // as a new position does
  TTEntry entry;
  int score = 0;
  EXPECT_EQ(transTable.Probe(0, 0, -kInfinity, kInfinity, score, entry), kProbeFound);
  EXPECT_EQ(entry.move, MakeMoveWord(25, 9));
  UseKey(0x0000000123456789ull);
  EXPECT_EQ(transTable.Probe(0, 0, -kInfinity, kInfinity, score, entry), kProbeMiss);
}

}  // namespace
}  // namespace chess::test
