#pragma once
// Piece-square values in board order (rank 8 first). White's are fixed; black's are the same
// values mirrored rank for rank, built once at start-up.
#include <cstdint>

#include "chess/ChessTypes.h"

namespace chess {

enum PieceSquareTable : int {
  kPawnTable,
  kKnightTable,
  kBishopTable,
  kRookTable,
  kQueenTable,
  kKingMiddleTable,
  kKingEndTable,
  kKingEndQueenSideTable,  // every pawn on files a-d
  kKingEndKingSideTable,   // every pawn on files e-h
  kPieceSquareTableCount
};

extern int16_t pieceSquare[kPieceSquareTableCount][2][64];

void MirrorPieceSquareTables();

inline int PieceSquareValue(int table, int colour, Square s) { return pieceSquare[table][colour][s]; }

}  // namespace chess
