// FEN positions, as the engine's "load" command and saved games give them: set, written back,
// and every legal move made, named and taken back, two plies deep.
#include "FuzzSupport.h"
#include "chess/CChessPosition.h"
#include "chess/Perft.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  chess::CChessPosition position;
  if (!position.SetFen(fuzz::Text(data, size), true) || !position.IsValid()) return 0;
  position.GetFen();
  chess::MoveList moves;
  position.GenerateLegalMoves(position.sideToMove, moves);
  for (const chess::MoveEntry& move : moves) position.MoveToSan(move);
  chess::Perft(position, 2);
  return 0;
}
