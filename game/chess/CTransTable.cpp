#include "chess/CTransTable.h"

#include <algorithm>
#include <cstring>

#include "chess/ChessEngine.h"

namespace chess {

CTransTable transTable;

namespace {

constexpr int kMateBound = 32667;

uint8_t CheckByte(uint64_t key) { return static_cast<uint8_t>(key >> 28); }

}  // namespace

CTransTable::CTransTable()
    : pawnCache(static_cast<size_t>(pawnEntries)),
      m_checks(static_cast<size_t>(ttEntries)),
      m_entries(static_cast<size_t>(ttEntries)) {}

int CTransTable::Probe(int ply, int depth16, int alpha, int beta, int& score, TTEntry& entry) const {
  const uint64_t key = searchPosition.hashKey;
  const size_t index = key % static_cast<uint64_t>(ttEntries);
  if (m_checks[index] != CheckByte(key)) return kProbeMiss;
  const TTEntry& stored = m_entries[index];
  entry = stored;
  entry.check = m_checks[index];
  if (stored.Depth() < depth16 / kOnePly || stored.SearchId() != searchId) return kProbeFound;

  score = stored.score;
  if (stored.Bound() == kExactBound) {
    if (score < -kMateBound) score += ply;
    if (score > kMateBound) score -= ply;
    return kProbeCutoff;
  }
  if (stored.Bound() == kUpperBound && score <= alpha) {
    score = alpha;
    return kProbeCutoff;
  }
  if (stored.Bound() == kLowerBound && score >= beta) {
    score = beta;
    return kProbeCutoff;
  }
  return kProbeFound;
}

void CTransTable::Store(int ply, int depth16, int score, int bound, MoveWord move, int flags) {
  const uint64_t key = searchPosition.hashKey;
  const size_t index = key % static_cast<uint64_t>(ttEntries);
  TTEntry& entry = m_entries[index];
  // Six bits of depth: a node in check past the extension horizon can arrive below zero.
  const int depth = std::clamp(depth16 / kOnePly, 0, 63);
  if (m_checks[index] != 0 && entry.Depth() > depth && entry.SearchId() == searchId) return;

  if (bound == kExactBound) {
    if (score < -kMateBound) score -= ply;
    if (score > kMateBound) score += ply;
  }
  m_checks[index] = CheckByte(key);
  entry.move = move;
  entry.score = score;
  entry.packed = static_cast<uint16_t>(bound | depth << 2 | searchId << 8 | (flags & 15) << 12);
}

void CTransTable::Clear() { std::memset(m_checks.data(), 0, m_checks.size()); }

void CTransTable::Reset() {
  Clear();
  std::fill(m_entries.begin(), m_entries.end(), TTEntry{});
  std::fill(pawnCache.begin(), pawnCache.end(), CPawnRecord{});
}

}  // namespace chess
