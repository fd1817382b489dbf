#pragma once
// Attack sets of bishops, rooks and queens on an occupied board in two table look-ups: the
// occupancy of the piece's lines, multiplied by a number found for its square, indexes a slot
// that names one of the square's attack sets. The set includes the first occupied square of
// each line.
#include "chess/ChessTypes.h"

namespace chess {

// A square has far fewer attack sets than occupancies (at most 144 for a rook against 2^12):
// each slot holds the number of its set among the square's, so that the slots take a byte each
// and stay in the caches with the sets, where whole sets in every slot would not.
struct SliderMagic {
  Bitboard relevant;  // the lines without their last squares, which block nothing further
  uint64_t multiplier;
  int shift;
  const uint8_t* slots;
  const Bitboard* sets;

  Bitboard Attacks(Bitboard occupied) const {
    return sets[slots[((occupied & relevant).bits * multiplier) >> shift]];
  }
};

extern SliderMagic bishopMagics[64];
extern SliderMagic rookMagics[64];

inline Bitboard BishopAttacks(Square s, Bitboard occupied) { return bishopMagics[s].Attacks(occupied); }
inline Bitboard RookAttacks(Square s, Bitboard occupied) { return rookMagics[s].Attacks(occupied); }
inline Bitboard QueenAttacks(Square s, Bitboard occupied) {
  return BishopAttacks(s, occupied) | RookAttacks(s, occupied);
}
inline Bitboard SliderAttacks(int kind, Square s, Bitboard occupied) {
  return kind == kBishop ? BishopAttacks(s, occupied)
         : kind == kRook ? RookAttacks(s, occupied)
                         : QueenAttacks(s, occupied);
}

// Fills the tables from the direction tables of Bitboard.h.
void InitSliderAttacks();

}  // namespace chess
