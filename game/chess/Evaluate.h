#pragma once
// Static evaluation of the search position in centipawns for the side to move.
#include "chess/CChessPosition.h"

namespace chess {

// Full evaluations are stored in the transposition table before the strength noise is added.
int Evaluate(int alpha, int beta);

// Squares on the open lines in front of the king.
int KingOpenLines(const CChessPosition& position, int side, Square king);
// Penalty for the pieces pinned against the piece on the square by enemy bishops and rooks.
int PinScore(const CChessPosition& position, Square square);

}  // namespace chess
