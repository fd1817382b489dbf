#include "chess/MoveOrder.h"

#include <algorithm>
#include <cstring>

#include "chess/Bitboard.h"
#include "chess/SliderAttacks.h"

namespace chess {

MoveEntry killers[kKillerSlots];
uint16_t history[2][64][64];

namespace {

// Keeps every quiet move behind the captures that do not lose material.
constexpr uint32_t kHistoryLimit = 12000;

// The pieces of the kind that reach the square along a line through nothing but `passable`.
Bitboard slidersReaching(const CChessPosition& position, Square square, int colour, int kind, Bitboard passable) {
  const Bitboard sliders = position.pieces[colour][kind];
  const Bitboard& lines = kind == kQueen ? queenLines[square] : kind == kRook ? rookLines[square] : bishopLines[square];
  if (!(sliders & lines)) return Bitboard{};
  return sliders & SliderAttacks(kind, square, position.allOccupied & ~passable);
}

// The gain of the capture for the side that makes it: it must take first, then each side may
// stop when going on would lose.
int exchange(int attackerKind, int victimKind, AttackerList own, AttackerList opponent) {
  const int attacker = kPieceValue[attackerKind], victim = kPieceValue[victimKind];
  own.RemoveOne(attackerKind);
  int gain = -victim;
  if (!opponent.Empty()) {
    int recapturer = opponent.PopCheapest();
    gain = std::max(gain, -SwapOff(recapturer, victim - attacker, own, opponent));
  }
  return -gain;
}

}  // namespace

AttackerList BuildAttackerList(const CChessPosition& position, Square square, int colour) {
  AttackerList list = AttackerList::None();
  const Bitboard* own = position.pieces[colour];
  if (own[kKing] & kingAttacks[square]) list.Add(kKing);
  const Bitboard diagonal = own[kBishop] | own[kQueen], straight = own[kRook] | own[kQueen];
  list.Add(kQueen, PopCount(slidersReaching(position, square, colour, kQueen, diagonal | straight)));
  list.Add(kRook, PopCount(slidersReaching(position, square, colour, kRook, straight)));
  list.Add(kBishop, PopCount(slidersReaching(position, square, colour, kBishop, diagonal)));
  list.Add(kKnight, PopCount(own[kKnight] & knightAttacks[square]));
  list.Add(kPawn, PopCount(own[kPawn] & pawnAttacks[1 - colour][square]));
  return list;
}

void BuildAttackerLists(const CChessPosition& position, Square square, AttackerList lists[2]) {
  for (int colour : {kWhite, kBlack}) lists[colour] = BuildAttackerList(position, square, colour);
}

int SwapOff(int value, int bound, AttackerList& toMove, AttackerList& other) {
  // The recursion unrolled: each step's stopping value on the way down, then the better of
  // stopping and going on on the way back up.
  constexpr int kMostSteps = 64;
  int bounds[kMostSteps + 1];
  AttackerList* sides[2] = {&toMove, &other};
  int steps = 0;
  for (bounds[0] = bound; steps < kMostSteps && !sides[steps & 1]->Empty(); ++steps) {
    const int next = sides[steps & 1]->PopCheapest();
    bounds[steps + 1] = -value - bounds[steps];
    value = next;
  }
  int result = bounds[steps];
  while (steps > 0) {
    --steps;
    result = std::max(bounds[steps], -result);
  }
  return result;
}

int StaticExchange(const CChessPosition& position, Square from, Square to, const AttackerList lists[2]) {
  const int mover = ColourOf(position.board[from]);
  return exchange(KindOf(position.board[from]), KindOf(position.board[to]), lists[mover], lists[1 - mover]);
}

const AttackerList& MoveScorer::AttackersOf(Square square, int colour) {
  if (!m_built[colour].Has(square)) {
    m_lists[square][colour] = BuildAttackerList(m_position, square, colour);
    m_built[colour] |= setMask[square];
  }
  return m_lists[square][colour];
}

int MoveScorer::MaterialScore(MoveWord move) {
  const CChessPosition& p = m_position;
  const Square from = MoveFrom(move), to = MoveTo(move);
  if (int promotion = MovePromotion(move)) return -(kPieceValue[KindOf(p.board[to])] + kPieceValue[promotion]) + kPromotionBase;
  const int mover = ColourOf(p.board[from]), victim = KindOf(p.board[to]);
  const AttackerList& defenders = AttackersOf(to, 1 - mover);
  const int gain =
      defenders.Empty() ? kPieceValue[victim] : exchange(KindOf(p.board[from]), victim, AttackersOf(to, mover), defenders);
  return -gain + kCaptureBase;
}

void ScoreMoves(MoveList& list, const CChessPosition& position, MoveWord hashMove, MoveWord killer) {
  MoveScorer scorer(position, hashMove, killer);
  for (MoveEntry& entry : list) entry.score = scorer.Score(entry.move);
}

void SortMoves(MoveList& list) {
  // Insertion: a node's list is short, and sorting it allocates nothing.
  for (size_t i = 1; i < list.size(); ++i) {
    const MoveEntry entry = list[i];
    size_t j = i;
    for (; j > 0 && list[j - 1].score > entry.score; --j) list[j] = list[j - 1];
    list[j] = entry;
  }
}

void ClearHistory() {
  std::fill(std::begin(killers), std::end(killers), MoveEntry{});
  std::memset(history, 0, sizeof history);
}

void UpdateHistory(int side, Square from, Square to, int depth16) {
  const int exponent = std::clamp((depth16 / kOnePly) % 32, 0, 31);
  const uint64_t value = history[side][from][to] + (uint64_t{1} << exponent);
  if (value < kHistoryLimit) {
    history[side][from][to] = static_cast<uint16_t>(value);
    return;
  }
  for (auto& bySide : history)
    for (auto& byFrom : bySide)
      for (uint16_t& counter : byFrom) counter >>= 1;
  // Deep searches add more than the limit at once; the halved value is bounded by it.
  history[side][from][to] = static_cast<uint16_t>(std::min<uint64_t>(value / 2, kHistoryLimit - 1));
}

}  // namespace chess
