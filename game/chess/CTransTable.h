#pragma once
// The engine's settings-and-tables object: the transposition table of the search, the pawn
// cache of the evaluation, the time control of the "level" command and the search settings.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "chess/CPawnRecord.h"
#include "chess/ChessEngine.h"
#include "chess/ChessTypes.h"

namespace chess {

enum Bound : int { kUpperBound = 1, kLowerBound = 2, kExactBound = 3 };

// Node flags kept with an entry.
constexpr int kSingleReply = 1;
constexpr int kNullMoveFailed = 2;
constexpr int kMateThreat = 4;

struct TTEntry {
  int32_t score = 0;  // mate scores relative to the node
  MoveWord move = kNoMove;
  uint16_t packed = 0;  // bits 0-1 bound, 2-7 depth in plies, 8-11 search id, 12-15 node flags
  uint8_t check = 0;    // bits 28-35 of the key; 0 marks an empty entry

  int Bound() const { return packed & 3; }
  int Depth() const { return (packed >> 2) & 63; }
  int SearchId() const { return (packed >> 8) & 15; }
  int Flags() const { return packed >> 12; }
};

enum ProbeResult : int { kProbeMiss = 0, kProbeCutoff = 1, kProbeFound = 2 };

class CTransTable {
 public:
  CTransTable();

  // Work on the search position's key. The entry is handed out whenever its check byte
  // matches, so that its move can order the moves even without a usable score.
  int Probe(int ply, int depth16, int alpha, int beta, int& score, TTEntry& entry) const;
  void Store(int ply, int depth16, int score, int bound, MoveWord move, int flags);
  void Clear();
  // Every table as the program starts with it. Clear leaves the entries behind their check
  // bytes, where a key whose check byte is 0 still finds them, and a pawn record holds a little
  // of the pieces around the pawns: only from here a search depends on nothing searched before.
  void Reset();
  // Starts bringing the entry of a position about to be searched into the cache, so that its
  // probe does not wait for memory. GCC takes a function that does nothing but prefetch for one
  // without effects and drops the calls of it, inlined or not; the empty volatile statement is
  // the effect that keeps them.
  void Prefetch(uint64_t key) const {
    __builtin_prefetch(&SlotOf(key));
    asm volatile("");
  }
  // The same for the pawn record the evaluation will read.
  void PrefetchPawns(uint64_t key) const {
    const char* record = reinterpret_cast<const char*>(&pawnCache[PawnIndex(key)]);
    for (size_t offset = 0; offset < sizeof(CPawnRecord); offset += 64) __builtin_prefetch(record + offset);
  }
  // The pawn cache's record for a position's key: by its pawn half.
  static size_t PawnIndex(uint64_t key) { return static_cast<uint32_t>(key >> 32) % static_cast<uint32_t>(pawnEntries); }

  int32_t levelMoves = 0;
  int32_t levelMinutes = 0;
  int32_t timeLeftMs = 0;
  int32_t timeMode = 0;
  // Fixed sizes: the tables are never resized, and an index by a constant costs no division.
  static constexpr int32_t ttEntries = 1926281;
  static constexpr int32_t pawnEntries = 8191;
  int32_t nullAllowance = 1;
  int32_t nullVerify = 0;
  std::atomic<int32_t> evalNoise{0};  // written by the main thread while the worker searches
  int32_t resignThreshold = 700;

  std::vector<CPawnRecord> pawnCache;

 private:
  // An entry packed into one word, eight to a cache line: the table is 40 % smaller than with the
  // entries laid out as they are handed out, so more of it stays in the caches; a probe and the
  // store after it fetch one line from memory. Bits 0-7 the check byte, 8-23 the packed field,
  // 24-43 the move without its unused bits, 44-60 the score.
  using Slot = uint64_t;
  static constexpr int kEntriesPerLine = 8;
  struct alignas(64) Line {
    Slot slots[kEntriesPerLine];
  };
  static constexpr size_t kLineCount = (ttEntries + kEntriesPerLine - 1) / kEntriesPerLine;
  // Seventeen bits hold every score a search stores: the window's ends and mates moved by the ply.
  static_assert(kInfinity + kMaxPly < (1 << 16));
  static constexpr uint64_t kCheckBits = 0xFF;

  Slot& SlotOf(uint64_t key) { return m_lines[Index(key) / kEntriesPerLine].slots[Index(key) % kEntriesPerLine]; }
  const Slot& SlotOf(uint64_t key) const { return const_cast<CTransTable*>(this)->SlotOf(key); }
  static size_t Index(uint64_t key) { return key % static_cast<uint64_t>(ttEntries); }
  static uint8_t CheckByte(uint64_t key) { return static_cast<uint8_t>(key >> 28); }
  static uint8_t CheckOf(Slot slot) { return static_cast<uint8_t>(slot); }
  static uint16_t PackedOf(Slot slot) { return static_cast<uint16_t>(slot >> 8); }
  static TTEntry Unpack(Slot slot) {
    const uint32_t move = static_cast<uint32_t>(slot >> 24) & 0xFFFFF;
    TTEntry entry;
    entry.score = static_cast<int32_t>(static_cast<int64_t>(slot << 3) >> 47);
    entry.move = (move & 0x3F) | (move >> 6 & 0x3F) << 8 | (move >> 12) << 16;
    entry.packed = PackedOf(slot);
    entry.check = CheckOf(slot);
    return entry;
  }
  static Slot Pack(const TTEntry& entry) {
    const uint64_t move = (entry.move & 0x3F) | (entry.move >> 8 & 0x3F) << 6 | (entry.move >> 16 & 0xFF) << 12;
    return entry.check | uint64_t{entry.packed} << 8 | move << 24 | (static_cast<uint64_t>(entry.score) & 0x1FFFF) << 44;
  }
  static constexpr int kMateBound = 32667;

  struct LinesDeleter {
    void operator()(Line* lines) const;
  };
  // In pages of 2 MB where the system grants them: a probe lands anywhere in the table, and with
  // small pages nearly every one would also miss the address cache.
  std::unique_ptr<Line[], LinesDeleter> m_lines;
};

extern CTransTable transTable;

// Inline: every node probes, and a quiescence node's probe knows its depth beforehand.
inline int CTransTable::Probe(int ply, int depth16, int alpha, int beta, int& score, TTEntry& entry) const {
  const uint64_t key = searchPosition.hashKey;
  const Slot slot = SlotOf(key);
  if (CheckOf(slot) != CheckByte(key)) return kProbeMiss;
  entry = Unpack(slot);
  const TTEntry& stored = entry;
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

}  // namespace chess
