#pragma once
// The computer's move: iterative deepening with aspiration windows on a copy of the game
// position. The result, the best line, stays in rootMoves.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "chess/CChessPosition.h"
#include "chess/ChessEngine.h"

namespace chess {

enum StopState : int { kRunning = 0, kAbort = 1, kFinished = 2 };
enum SearchMode : int { kIdle = 0, kThinking = 1, kPondering = 2 };

// The one signal into a running search: "new" writes kAbort from another thread.
extern std::atomic<int> stopState;
extern int searchMode;
extern int bestScore;
extern int iterationDepth;
// The best line of the last search: the move to play first, then the expected reply, ...
extern MoveList rootMoves;
// Nodes visited by the last search, for the benchmarks.
extern uint64_t searchNodes;

// True when a move was chosen (rootMoves is not empty); false when aborted, when the position
// is not valid, or when the resign rule declines to move.
bool Think();
// Searches the game position after the engine's reply; bounded by the think time.
void Ponder();

int SearchRoot(const CChessPosition& position, int depth16, int alpha, int beta, MoveList& line);
int SearchPvs(int depth16, int alpha, int beta, MoveList* line, int ply, bool inner);
int Quiesce(int alpha, int beta, MoveList* line, int ply, int qply, bool inCheck, Bitboard mask);
int NullMoveSearch(int depth16, int alpha, int beta, int ply);

// Clears the transposition table, killers and history for a new position.
void ResetSearchTables();
// Stops a running search and waits for it to let go of the engine.
std::unique_lock<EngineMutex> StopSearch();

}  // namespace chess
