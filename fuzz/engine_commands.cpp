// Text commands to the chess engine, one a line, as the board and the network send them. Moves
// are parsed against the position rather than played, which would start a search; "load",
// "save" and "hard" touch files and threads and are left to their own tests.
#include <sstream>

#include "FuzzSupport.h"
#include "chess/ChessEngine.h"
#include "chess/EngineCommands.h"
#include "chess/Notation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool engine = (chess::ChessEngineInit(), true);
  (void)engine;
  std::istringstream lines(fuzz::Text(data, size));
  std::string line;
  while (std::getline(lines, line)) {
    if (chess::IsMoveCommand(line)) {
      chess::MoveEntry move;
      if (chess::gamePosition.ParseMove(line, move)) chess::MoveToText(move);
      continue;
    }
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "load" || word == "save" || line == "hard") continue;
    chess::ChessEngineCommand(line);
  }
  return 0;
}
