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

// Indexed by piece code and square: a piece's key and its square's are read together.
extern uint64_t pieceKeys[16][64];
extern uint64_t zobristSide;  // black to move

inline uint64_t PieceKey(PieceCode piece, Square s) { return pieceKeys[piece][s]; }
inline uint64_t PieceKey(int kind, int colour, Square s) { return pieceKeys[MakePiece(kind, colour)][s]; }

}  // namespace chess
