#pragma once
// The chess engine is one module of process-wide state: the game position on which the game's
// moves are made, the search's copy of it, and the values every engine Part shares.
#include <atomic>
#include <mutex>

#include "chess/CChessPosition.h"

namespace chess {

extern CChessPosition gamePosition;
extern CChessPosition searchPosition;

// Written by the main thread (difficulty) while the worker may be searching.
extern std::atomic<int> thinkTimeMs;
extern int maxDepth;
// 4-bit generation of the transposition table's entries.
extern int searchId;
void AdvanceSearchId();

// Tables, keys and the start position; run once before the engine is used.
void ChessEngineInit();

// Held while a search runs or the game position is replaced, so that a new game requested from
// another thread waits for the search it stopped instead of pulling the position from under it.
using EngineMutex = std::recursive_mutex;
EngineMutex& GetEngineMutex();

}  // namespace chess
