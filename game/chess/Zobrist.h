#pragma once
// The engine's own random sequence and the position keys drawn from it. Pawn keys have only
// the high word set and every other key only the low word, so the high word of a position's
// key describes its pawns alone.
#include <cstdint>

#include "chess/ChessTypes.h"

namespace chess {

void SeedRandom(uint32_t seed);
uint32_t NextRandom();
uint64_t NextRandom64();  // first step in the high word, second in the low word

// Also reseeds the sequence from the clock, so that the evaluation noise differs between runs.
void InitZobrist();

// Indexed by square, kind 0..6 and colour.
extern uint64_t zobrist[64][7][3];
extern uint64_t zobristSide;  // black to move

}  // namespace chess
