#pragma once
// Counts the leaf nodes of the legal move tree with the engine's own generators and legality
// test: the check of move generation against published counts.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "chess/CChessPosition.h"

namespace chess {

uint64_t Perft(CChessPosition& position, int depth);
// The count under each legal root move, with the move's coordinate text.
std::vector<std::pair<std::string, uint64_t>> PerftDivide(CChessPosition& position, int depth);

}  // namespace chess
