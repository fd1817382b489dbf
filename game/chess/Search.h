#pragma once
// The computer's move: iterative deepening on a copy of the game position.
#include <atomic>

#include "chess/ChessTypes.h"

namespace chess {

enum StopState : int { kRunning = 0, kAbort = 1, kFinished = 2 };

// The one signal into a running search: "new" writes kAbort from another thread.
extern std::atomic<int> stopState;
// The best line of the last search: the move to play first, then the expected reply, ...
extern MoveList rootMoves;

// True when a move was chosen (rootMoves is not empty).
bool Think();
void Ponder();
// Clears the transposition table, killers and history for a new position.
void ResetSearchTables();

}  // namespace chess
