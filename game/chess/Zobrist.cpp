#include "chess/Zobrist.h"

#include <ctime>

namespace chess {

uint64_t pieceKeys[16][64];
uint64_t zobristSide;

namespace {
uint32_t randomState;
constexpr uint64_t kLowWord = 0xFFFFFFFFull;
}  // namespace

void SeedRandom(uint32_t seed) { randomState = seed; }

uint32_t NextRandom() {
  randomState = randomState * 1664525u + 1013904223u;
  return randomState;
}

uint64_t NextRandom64() {
  uint64_t high = NextRandom();
  return high << 32 | NextRandom();
}

void InitZobrist() {
  SeedRandom(42);
  zobristSide = NextRandom64() & kLowWord;
  // The draws run by square, kind and three layers; the third layer is drawn for the sequence's
  // sake and never read.
  for (Square s = 0; s < 64; ++s)
    for (int kind = 0; kind < 7; ++kind)
      for (int layer = 0; layer < 3; ++layer) {
        uint64_t key = NextRandom64();
        if (layer < 2) pieceKeys[MakePiece(kind, layer)][s] = kind == kPawn ? key & ~kLowWord : key & kLowWord;
      }
  SeedRandom(static_cast<uint32_t>(std::time(nullptr)));
}

}  // namespace chess
