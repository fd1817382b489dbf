#include "chess/CMovePicker.h"

#include <algorithm>

namespace chess {
namespace {

// The score's bits in an order that compares as the score does.
uint32_t orderedBits(int32_t score) { return static_cast<uint32_t>(score) ^ 0x80000000u; }

}  // namespace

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
    // The first of the lowest scores, as the stable sort would put it first: the least of the
    // scores with their slots below them, which a conditional move finds without a jump the
    // processor would have to guess.
    uint64_t least = std::numeric_limits<uint64_t>::max();
    for (size_t i = 0; i < count; ++i) least = std::min(least, uint64_t{orderedBits(entries[i].score)} << 32 | i);
    const size_t best = static_cast<uint32_t>(least);
    const int32_t lowest = entries[best].score;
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
