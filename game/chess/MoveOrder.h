#pragma once
// Move ordering: hash move, killer, promotions, captures by static exchange, quiet moves by
// history. Lower scores are tried first.
#include <bit>
#include <cstdint>

#include "chess/CChessPosition.h"

namespace chess {

constexpr int kKillerSlots = 50;

// The last move that cut off at each ply.
extern MoveEntry killers[kKillerSlots];
extern uint16_t history[2][64][64];

// One colour's pieces attacking a square: a count per kind, four bits each with the pawns
// lowest, so the cheapest attacker is the lowest count that is not zero. It holds what the list
// of their values holds (king first, the cheapest last) and is copied as one word. A default
// list holds nothing defined, so that an array of them costs nothing until filled; None() is
// the empty list.
class AttackerList {
 public:
  AttackerList() = default;
  static AttackerList None() { return AttackerList(0); }

  bool Empty() const { return m_counts == 0; }
  // The value of the cheapest attacker, taken off the list.
  int PopCheapest() {
    const int shift = std::countr_zero(m_counts) & ~3;
    m_counts -= 1u << shift;
    return kPieceValue[kPawn + shift / 4];
  }
  void Add(int kind, int count = 1) { m_counts += static_cast<uint32_t>(count) << Shift(kind); }
  // One attacker of the kind leaves the list; none of that kind, nothing changes.
  void RemoveOne(int kind) {
    if (kind >= kPawn && kind <= kKing && (m_counts >> Shift(kind) & 15)) m_counts -= 1u << Shift(kind);
  }

 private:
  explicit AttackerList(uint32_t counts) : m_counts(counts) {}
  static int Shift(int kind) { return 4 * (kind - kPawn); }
  uint32_t m_counts;
};

// The ordering scores of one position's moves. Each square's attackers are built once, and the
// mover's only when the square is defended: an undefended victim is simply won.
class MoveScorer {
 public:
  MoveScorer(const CChessPosition& position, MoveWord hashMove, MoveWord killer)
      : m_position(position), m_hashMove(hashMove), m_killer(killer) {}
  // Inline: most moves are quiet and score by their history alone.
  int Score(MoveWord move) {
    if (move == m_hashMove) return kHashMoveScore;
    if (move == m_killer) return kKillerScore;
    if (MovePromotion(move) || IsCapture(move)) return MaterialScore(move);
    return -history[m_position.sideToMove][MoveFrom(move)][MoveTo(move)];
  }
  // Whether the score waits for the exchange on the target square; until it is worked out, the
  // move scores no better than Optimistic, its victim won outright.
  bool NeedsExchange(MoveWord move) const {
    return move != m_hashMove && move != m_killer && !MovePromotion(move) && IsCapture(move);
  }
  int Optimistic(MoveWord move) const { return -kPieceValue[KindOf(m_position.board[MoveTo(move)])] + kCaptureBase; }

 private:
  static constexpr int kHashMoveScore = -20000;
  static constexpr int kKillerScore = -15000;
  static constexpr int kPromotionBase = -11900;
  static constexpr int kCaptureBase = -12000;

  // Promotions by what they gain, captures by their exchange.
  int MaterialScore(MoveWord move);
  const AttackerList& AttackersOf(Square square, int colour);

  const CChessPosition& m_position;
  MoveWord m_hashMove, m_killer;
  AttackerList m_lists[64][2];
  Bitboard m_built[2];
};

void ScoreMoves(MoveList& list, const CChessPosition& position, MoveWord hashMove, MoveWord killer);
// What a capture takes: the victim (none for en passant) and the promotion together.
inline int CaptureGain(const CChessPosition& position, MoveWord move) {
  return kPieceValue[KindOf(position.board[MoveTo(move)])] + kPieceValue[MovePromotion(move)];
}
// Ascending by score; equal scores keep the generation order.
void SortMoves(MoveList& list);

void ClearHistory();
void UpdateHistory(int side, Square from, Square to, int depth16);

// The colour's attackers of the square, sliders behind their own sliders included.
AttackerList BuildAttackerList(const CChessPosition& position, Square square, int colour);
// Both colours' attackers of the square.
void BuildAttackerLists(const CChessPosition& position, Square square, AttackerList lists[2]);
// Expected material gain of the capture from -> to for the capturing side.
int StaticExchange(const CChessPosition& position, Square from, Square to, const AttackerList lists[2]);
int SwapOff(int value, int bound, AttackerList& toMove, AttackerList& other);

}  // namespace chess
