#pragma once
// A node's moves one at a time, in the order ScoreMoves and SortMoves give them. A capture's
// exchange is worked out only when no other move can come before it, so that a node cutting off
// after its first moves never prices the others.
#include <cstdint>
#include <limits>

#include "chess/MoveOrder.h"

namespace chess {

class CMovePicker {
 public:
  // Captures whose gain (CaptureGain) is below leastGain are left out.
  CMovePicker(MoveList& moves, const CChessPosition& position, MoveWord hashMove, MoveWord killer,
              int leastGain = std::numeric_limits<int>::min());
  // The next move with its score; false once every move was handed out.
  bool Next(MoveEntry& entry);

 private:
  static constexpr size_t kMostPending = 64;  // longer lists are scored at once
  // A move left out or handed out keeps this score, which sorts after every other.
  static constexpr int32_t kHandedOut = std::numeric_limits<int32_t>::max();

  MoveList& m_moves;
  MoveScorer m_scorer;
  uint64_t m_pending = 0;  // a bit for each move whose score waits for its exchange
  size_t m_left;
};

}  // namespace chess
