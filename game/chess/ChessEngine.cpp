#include "chess/ChessEngine.h"

#include "chess/Bitboard.h"
#include "chess/PieceSquareTables.h"
#include "chess/Zobrist.h"

namespace chess {

CChessPosition gamePosition;
CChessPosition searchPosition;
std::atomic<int> thinkTimeMs{2000};
int maxDepth = 50;
int searchId = 0;

void AdvanceSearchId() { searchId = (searchId + 1) & 15; }

EngineMutex& GetEngineMutex() {
  static EngineMutex mutex;
  return mutex;
}

void ChessEngineInit() {
  InitAttackTables();
  InitZobrist();
  gamePosition.SetFen(CChessPosition::kStartFen, true);
  MirrorPieceSquareTables();
}

}  // namespace chess
