#pragma once
// The engine's fingerprint: the nodes of fixed-depth searches of five middle-game positions,
// searched in order without noise, each from a cleared transposition table. Work that only
// makes the engine faster leaves them unchanged.
#include <array>
#include <cstdint>

#include "chess/ChessTypes.h"

namespace chess {

constexpr int kSignatureDepth = 7;
extern const char* const kSignaturePositions[5];

struct SignatureSearch {
  uint64_t nodes = 0;
  int score = 0;
  MoveWord move = kNoMove;
  double seconds = 0;
  // The processor time the search thread spent on it: on a loaded machine the clock on the wall
  // also counts the time the thread waited for a processor.
  double cpuSeconds = 0;
};

// Starts from the tables as the program starts with them, so the result depends on nothing
// searched before; the positions are left in the game position one after the other. The think
// time, depth limit and noise are restored afterwards.
std::array<SignatureSearch, 5> RunSearchSignature(int depth);

}  // namespace chess
