#include "chess/CMovePicker.h"

namespace chess {

CMovePicker::CMovePicker(MoveList& moves, const CChessPosition& position, MoveWord hashMove, MoveWord killer,
                         int leastGain)
    : m_moves(moves), m_scorer(position, hashMove, killer), m_left(moves.size()) {
  MoveEntry* const entries = moves.data();
  const size_t count = moves.size();
  const bool lazy = count <= kMostPending;
  uint64_t pending = 0;
  for (size_t i = 0; i < count; ++i) {
    const MoveWord move = entries[i].move;
    if (IsCapture(move) && CaptureGain(position, move) < leastGain) {
      entries[i].score = kHandedOut;
      --m_left;
    } else if (lazy && m_scorer.NeedsExchange(move)) {
      entries[i].score = m_scorer.Optimistic(move);
      pending |= uint64_t{1} << i;
    } else {
      entries[i].score = m_scorer.Score(move);
    }
  }
  m_pending = pending;
}

bool CMovePicker::Next(MoveEntry& entry) {
  if (m_left == 0) return false;
  MoveEntry* const entries = m_moves.data();
  const size_t count = m_moves.size();
  for (;;) {
    // The first of the lowest scores, as the stable sort would put it first.
    size_t best = 0;
    int32_t lowest = entries[0].score;
    for (size_t i = 1; i < count; ++i)
      if (entries[i].score < lowest) {
        best = i;
        lowest = entries[i].score;
      }
    const uint64_t bit = best < kMostPending ? uint64_t{1} << best : 0;
    if (m_pending & bit) {
      // Its true score is no better than the one it stood for: unless it is the same, the first
      // lowest may now be another.
      m_pending &= ~bit;
      entries[best].score = m_scorer.Score(entries[best].move);
      if (entries[best].score != lowest) continue;
    }
    entry = entries[best];
    entries[best].score = kHandedOut;
    --m_left;
    return true;
  }
}

}  // namespace chess
