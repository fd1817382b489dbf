#include "chess/Perft.h"

#include "chess/Notation.h"

namespace chess {
namespace {

// The moves of the side to move, narrowed to check evasions as the search generates them, and
// what the legality test needs to know of its king.
KingSafety generateMoves(const CChessPosition& position, MoveList& list) {
  list.clear();
  Bitboard mask;
  const int side = position.sideToMove;
  const bool inCheck = position.IsSquareAttacked(position.kingSquare[side], 1 - side, mask);
  position.GenerateCaptures(list, mask);
  position.GenerateQuietMoves(list, mask);
  return {inCheck, position.PinnedPieces()};
}

// The last ply is counted without listing its moves.
uint64_t countLeaves(CChessPosition& position, int depth, std::vector<MoveList>& lists) {
  if (depth == 1) return position.CountLegalMoves();
  MoveList& moves = lists[depth];
  const KingSafety safety = generateMoves(position, moves);
  uint64_t count = 0;
  for (const MoveEntry& entry : moves) {
    if (!position.IsLegal(entry.move, safety)) continue;
    position.MakeMove(entry);
    count += countLeaves(position, depth - 1, lists);
    position.UnmakeMove();
  }
  return count;
}

}  // namespace

uint64_t Perft(CChessPosition& position, int depth) {
  if (depth <= 0) return 1;
  std::vector<MoveList> lists(depth + 1);
  return countLeaves(position, depth, lists);
}

std::vector<std::pair<std::string, uint64_t>> PerftDivide(CChessPosition& position, int depth) {
  std::vector<std::pair<std::string, uint64_t>> counts;
  if (depth <= 0) return counts;
  MoveList moves;
  const KingSafety safety = generateMoves(position, moves);
  for (const MoveEntry& entry : moves) {
    if (!position.IsLegal(entry.move, safety)) continue;
    position.MakeMove(entry);
    counts.emplace_back(MoveToText(entry), Perft(position, depth - 1));
    position.UnmakeMove();
  }
  return counts;
}

}  // namespace chess
