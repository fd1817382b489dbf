#include "chess/Search.h"

namespace chess {

std::atomic<int> stopState{kRunning};
MoveList rootMoves;

bool Think() {
  rootMoves.clear();
  return false;
}

void Ponder() {}

void ResetSearchTables() {}

}  // namespace chess
