#include "chess/CTransTable.h"

#include <algorithm>
#include <new>

#include "chess/ChessEngine.h"
#include "platform/LargePages.h"

namespace chess {

CTransTable transTable;

namespace {

void* allocateLines(size_t bytes) {
  void* memory = AllocateLargePages(bytes);
  if (!memory) throw std::bad_alloc();
  return memory;
}

}  // namespace

void CTransTable::LinesDeleter::operator()(Line* lines) const { FreeLargePages(lines); }

CTransTable::CTransTable()
    : pawnCache(static_cast<size_t>(pawnEntries)),
      m_lines(new (allocateLines(kLineCount * sizeof(Line))) Line[kLineCount]) {}

void CTransTable::Store(int ply, int depth16, int score, int bound, MoveWord move, int flags) {
  const uint64_t key = searchPosition.hashKey;
  Slot& slot = SlotOf(key);
  TTEntry entry = Unpack(slot);
  // Six bits of depth: a node in check past the extension horizon can arrive below zero.
  const int depth = std::clamp(depth16 / kOnePly, 0, 63);
  if (entry.check != 0 && entry.Depth() > depth && entry.SearchId() == searchId) return;

  if (bound == kExactBound) {
    if (score < -kMateBound) score -= ply;
    if (score > kMateBound) score += ply;
  }
  entry.check = CheckByte(key);
  entry.move = move;
  entry.score = score;
  entry.packed = static_cast<uint16_t>(bound | depth << 2 | searchId << 8 | (flags & 15) << 12);
  slot = Pack(entry);
}

void CTransTable::Clear() {
  for (size_t i = 0; i < kLineCount; ++i)
    for (Slot& slot : m_lines[i].slots) slot &= ~kCheckBits;
}

void CTransTable::Reset() {
  std::fill(m_lines.get(), m_lines.get() + kLineCount, Line{});
  std::fill(pawnCache.begin(), pawnCache.end(), CPawnRecord{});
}

}  // namespace chess
