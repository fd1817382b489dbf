// The legality of pseudo-legal moves: whether the mover's king would be attacked once the move
// is made, read from the position before it.
#include "chess/Bitboard.h"
#include "chess/CChessPosition.h"

namespace chess {
namespace {

// Zero needs its own test, since clearing the lowest bit of an empty set also leaves nothing.
constexpr bool hasOneBit(Bitboard set) { return set && !(set.bits & (set.bits - 1)); }

}  // namespace

bool CChessPosition::KeepsKingSafe(MoveWord move) const {
  const int s = sideToMove, o = 1 - s;
  const Square from = MoveFrom(move), to = MoveTo(move);
  const Bitboard moved = setMask[from] | setMask[to];
  if (IsCastling(move)) {
    // The king may not castle out of check nor across an attacked square.
    const Square crossing = (move & kKingCastleFlag) ? from + 1 : from - 1;
    if (IsSquareAttacked(from, o) || IsSquareAttacked(crossing, o)) return false;
    const RookHop hop = CastlingRookHop(move);
    // XOR empties the squares left and fills those entered, so both targets must be free
    // beforehand: 60 and 63 empty, 61 and 62 fill.
    return !IsAttackedOn(to, o, allOccupied ^ moved ^ setMask[hop.from] ^ setMask[hop.to]);
  }
  Bitboard after = (allOccupied & ~setMask[from]) | setMask[to];
  Bitboard captured = setMask[to];
  if (IsEnPassant(move)) {
    // The victim stands behind the target: white taking from 28 to 19 removes 27, which may open a
    // line to the king.
    captured = setMask[s == kWhite ? to + 8 : to - 8];
    after &= ~captured;
  }
  const Square king = KindOf(board[from]) == kKing ? to : kingSquare[s];
  // An ordinary capture leaves the target occupied, so the taken piece is passed separately.
  return !IsAttackedOn(king, o, after, captured);
}

Bitboard CChessPosition::PinnedPieces() const {
  const int s = sideToMove, o = 1 - s;
  const Square king = kingSquare[s];
  Bitboard snipers = (rookLines[king] & (pieces[o][kRook] | pieces[o][kQueen])) |
                     (bishopLines[king] & (pieces[o][kBishop] | pieces[o][kQueen]));
  Bitboard pinned;
  while (snipers) {
    const Bitboard inBetween = between[king][PopLowestBit(snipers)] & allOccupied;
    // Two blockers shield the king even if one leaves, and an enemy blocker is not ours to pin.
    if (hasOneBit(inBetween) && (inBetween & occupied[s])) pinned |= inBetween;
  }
  return pinned;
}

bool CChessPosition::MakeMoveIfLegal(const MoveEntry& entry) {
  const bool legal = KeepsKingSafe(entry.move);
  // The move is made even when illegal, so the caller must unmake it either way. Legality is read
  // first because it needs the position before the move.
  MakeMove(entry);
  return legal;
}

void CChessPosition::GenerateLegalMoves(int side, MoveList& list) const {
  list.clear();
  Bitboard mask;
  // The generators read sideToMove, so side must be the side to move. King moves ignore the mask.
  IsSquareAttacked(kingSquare[side], 1 - side, mask);
  MoveList candidates;
  GenerateCaptures(candidates, mask);
  GenerateQuietMoves(candidates, mask);
  const KingSafety safety = GetKingSafety();
  for (const MoveEntry& entry : candidates)
    if (IsLegal(entry.move, safety)) list.push_back(entry);
}

}  // namespace chess
