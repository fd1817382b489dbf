#include "chess/MoveOrder.h"

#include <algorithm>
#include <cstring>

#include "chess/Bitboard.h"
#include "chess/SliderAttacks.h"

namespace chess {

MoveEntry killers[kKillerSlots];
uint16_t history[2][64][64];

namespace {

constexpr int kHashMoveScore = -20000;
constexpr int kKillerScore = -15000;
constexpr int kPromotionBase = -11900;
constexpr int kCaptureBase = -12000;
// Keeps every quiet move behind the captures that do not lose material.
constexpr uint32_t kHistoryLimit = 12000;

// The pieces of the kind that reach the square along a line through nothing but `passable`.
void AddSliders(const CChessPosition& position, Square square, int colour, int kind, Bitboard passable,
                AttackerList& list) {
  const Bitboard& lines = kind == kQueen ? queenLines[square] : kind == kRook ? rookLines[square] : bishopLines[square];
  if (!(position.pieces[colour][kind] & lines)) return;
  const Bitboard reaching = SliderAttacks(kind, square, position.allOccupied & ~passable);
  for (int i = PopCount(position.pieces[colour][kind] & reaching); i > 0; --i) list.Add(kPieceValue[kind]);
}

}  // namespace

void AttackerList::RemoveOne(int value) {
  for (int i = 0; i < count; ++i)
    if (values[i] == value) {
      std::copy(values + i + 1, values + count, values + i);
      --count;
      return;
    }
}

void BuildAttackerLists(const CChessPosition& position, Square square, AttackerList lists[2]) {
  for (int colour : {kWhite, kBlack}) {
    AttackerList& list = lists[colour];
    list.count = 0;
    const Bitboard* own = position.pieces[colour];
    if (own[kKing] & kingAttacks[square]) list.Add(kPieceValue[kKing]);
    AddSliders(position, square, colour, kQueen, own[kBishop] | own[kRook] | own[kQueen], list);
    AddSliders(position, square, colour, kRook, own[kRook] | own[kQueen], list);
    AddSliders(position, square, colour, kBishop, own[kBishop] | own[kQueen], list);
    for (int i = PopCount(own[kKnight] & knightAttacks[square]); i > 0; --i) list.Add(kPieceValue[kKnight]);
    for (int i = PopCount(own[kPawn] & pawnAttacks[1 - colour][square]); i > 0; --i) list.Add(kPieceValue[kPawn]);
  }
}

int SwapOff(int value, int bound, AttackerList& toMove, AttackerList& other) {
  if (toMove.Empty()) return bound;
  int next = toMove.PopCheapest();
  int reply = SwapOff(next, -value - bound, other, toMove);
  return std::max(bound, -reply);
}

int StaticExchange(const CChessPosition& position, Square from, Square to, const AttackerList lists[2]) {
  const int mover = ColourOf(position.board[from]);
  const int attacker = kPieceValue[KindOf(position.board[from])];
  const int victim = kPieceValue[KindOf(position.board[to])];
  AttackerList own = lists[mover], opponent = lists[1 - mover];
  own.RemoveOne(attacker);
  int gain = -victim;
  if (!opponent.Empty()) {
    int recapturer = opponent.PopCheapest();
    gain = std::max(gain, -SwapOff(recapturer, victim - attacker, own, opponent));
  }
  return -gain;
}

void ScoreMoves(MoveList& list, const CChessPosition& position, MoveWord hashMove, MoveWord killer) {
  AttackerList lists[64][2];
  Bitboard built;
  const int side = position.sideToMove;
  for (MoveEntry& entry : list) {
    const MoveWord move = entry.move;
    const Square from = MoveFrom(move), to = MoveTo(move);
    if (move == hashMove) {
      entry.score = kHashMoveScore;
    } else if (move == killer) {
      entry.score = kKillerScore;
    } else if (int promotion = MovePromotion(move)) {
      entry.score = -(kPieceValue[KindOf(position.board[to])] + kPieceValue[promotion]) + kPromotionBase;
    } else if (IsCapture(move)) {
      if (!built.Has(to)) {
        BuildAttackerLists(position, to, lists[to]);
        built |= setMask[to];
      }
      entry.score = -StaticExchange(position, from, to, lists[to]) + kCaptureBase;
    } else {
      entry.score = -history[side][from][to];
    }
  }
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
