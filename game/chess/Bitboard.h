#pragma once
// Bit utilities and the square-geometry tables every generator and evaluation term reads.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "chess/ChessTypes.h"

namespace chess {

// Directions in table order; nextSquare gives -1 at the edge.
enum Direction : int { kNorth, kSouth, kWest, kEast, kNorthEast, kNorthWest, kSouthEast, kSouthWest };
constexpr int kDirectionCount = 8;

using DirectionTable = std::array<std::array<int8_t, 64>, kDirectionCount>;

constexpr DirectionTable BuildNextSquares() {
  constexpr int fileStep[kDirectionCount] = {0, 0, -1, 1, 1, -1, 1, -1};
  constexpr int rowStep[kDirectionCount] = {-1, 1, 0, 0, -1, -1, 1, 1};
  DirectionTable table{};
  for (int d = 0; d < kDirectionCount; ++d)
    for (Square s = 0; s < 64; ++s) {
      int file = FileOf(s) + fileStep[d], row = RowOf(s) + rowStep[d];
      bool inside = file >= 0 && file < 8 && row >= 0 && row < 8;
      table[d][s] = static_cast<int8_t>(inside ? MakeSquare(file, row) : -1);
    }
  return table;
}
inline constexpr DirectionTable nextSquare = BuildNextSquares();

// Index of the lowest set bit; -1 for an empty set.
inline int LowestBitIndex(Bitboard set) { return set ? std::countr_zero(set.bits) : -1; }
// The same, with the bit removed from the set.
inline int PopLowestBit(Bitboard& set) {
  const int index = LowestBitIndex(set);
  set.bits &= set.bits - 1;
  return index;
}
// The highest set bit, removed; the set must not be empty.
inline int PopHighestBit(Bitboard& set) {
  const int index = 63 - std::countl_zero(set.bits);
  set.bits ^= 1ull << index;
  return index;
}
inline int PopCount(Bitboard set) { return std::popcount(set.bits); }
// The king distance: the larger of the file and row differences.
inline int SquareDistance(Square a, Square b) {
  return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RowOf(a) - RowOf(b)));
}

// Builds every table below; pure functions of the board geometry.
void InitAttackTables();

extern Bitboard setMask[64];
extern Bitboard clearMask[64];
extern Bitboard knightAttacks[64];
extern Bitboard kingAttacks[64];
extern Bitboard bishopLines[64];  // attack sets on an empty board
extern Bitboard rookLines[64];
extern Bitboard queenLines[64];
extern Bitboard between[64][64];  // strictly between two squares of one line, else empty
extern Bitboard rays[kDirectionCount][64];  // from the square, not included, to the edge

// Pawn-structure masks.
extern Bitboard northSpan[64];  // the square's file towards rank 8, the square excluded
extern Bitboard southSpan[64];
extern Bitboard adjacentNorthSpan[64];  // the same on the two neighbouring files
extern Bitboard adjacentSouthSpan[64];
extern Bitboard pawnAttacks[2][64];  // squares a pawn of that colour on the square attacks
extern Bitboard pawnSquare[2][64];   // where the defending king catches a pawn on the square
extern Bitboard fileMask[8];

}  // namespace chess
