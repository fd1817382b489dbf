#pragma once
// Move ordering: hash move, killer, promotions, captures by static exchange, quiet moves by
// history. Lower scores are tried first.
#include <algorithm>
#include <cstdint>

#include "chess/CChessPosition.h"

namespace chess {

constexpr int kKillerSlots = 50;

// The last move that cut off at each ply.
extern MoveEntry killers[kKillerSlots];
extern uint16_t history[2][64][64];

// The values of one colour's pieces attacking a square: king first, the cheapest last.
// Filled by BuildAttackerLists; a copy takes only the values in use.
struct AttackerList {
  AttackerList() = default;
  AttackerList(const AttackerList& other) : count(other.count) { std::copy(other.values, other.values + count, values); }
  AttackerList& operator=(const AttackerList&) = delete;

  int values[72];  // room for every piece that can reach one square
  int count;
  bool Empty() const { return count == 0; }
  int PopCheapest() { return values[--count]; }
  void Add(int value) { values[count++] = value; }
  void RemoveOne(int value);
};

void ScoreMoves(MoveList& list, const CChessPosition& position, MoveWord hashMove, MoveWord killer);
// Ascending by score; equal scores keep the generation order.
void SortMoves(MoveList& list);
void ClearHistory();
void UpdateHistory(int side, Square from, Square to, int depth16);

// Both colours' attackers of the square, sliders behind their own sliders included.
void BuildAttackerLists(const CChessPosition& position, Square square, AttackerList lists[2]);
// Expected material gain of the capture from -> to for the capturing side.
int StaticExchange(const CChessPosition& position, Square from, Square to, const AttackerList lists[2]);
int SwapOff(int value, int bound, AttackerList& toMove, AttackerList& other);

}  // namespace chess
