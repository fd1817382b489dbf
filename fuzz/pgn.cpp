// Saved games (PGN): the header the load window shows, then the moves replayed on the engine.
#include "FuzzSupport.h"
#include "chess/CChessRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool engine = CChessRecord::InitEngine();
  (void)engine;
  std::string path = fuzz::WriteScratchFile("game.pgn", data, size);
  std::string arena;
  int mode = 0;
  float difficulty = 0, whiteTime = 0, blackTime = 0;
  CChessRecord::ReadPgnHeader(path, &arena, &mode, &difficulty, &whiteTime, &blackTime);
  bool blackToMove = false;
  CChessRecord::LoadPgnMoves(path, &blackToMove);
  return 0;
}
