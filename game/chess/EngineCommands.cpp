#include "chess/EngineCommands.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sstream>

#include "chess/CTransTable.h"
#include "chess/ChessEngine.h"
#include "chess/Search.h"
#include "platform/AtomicFile.h"
#include "platform/FalseWarning.h"
#include "platform/PathResolver.h"
#include "platform/crt/CrtFile.h"

namespace chess {

bool hardMode = false;

namespace {

bool isBareMaterial(uint64_t signature) {
  // Bare kings, or a lone knight or bishop of either side.
  return signature == 0 || signature == 0x10 || signature == 0x100 || signature == 0x1000000 ||
         signature == 0x10000000;
}

bool gameHasEnded(std::string& text) {
  int gameCount = 0, searchCount = 0;
  gamePosition.CountRepetitions(0, gameCount, searchCount);
  if (gameCount >= 3 || isBareMaterial(gamePosition.materialKey)) return true;
  const int side = gamePosition.sideToMove;
  MoveList legal;
  gamePosition.GenerateLegalMoves(side, legal);
  QOR_FALSE_WARNING_BEGIN("-Wrestrict")
  if (legal.empty()) {
    text = !gamePosition.InCheck(side) ? "3" : side == kBlack ? "1" : "0";
    return true;
  }
  if (gamePosition.halfmoveClock >= kFiftyMovePlies) {
    text = "4";
    return true;
  }
  QOR_FALSE_WARNING_END
  return false;
}

bool PlayMove(const MoveEntry& parsed) {
  std::lock_guard<EngineMutex> lock(GetEngineMutex());
  std::string result;
  if (!gamePosition.valid || GetGameEndText(result)) return false;
  MoveList legal;
  gamePosition.GenerateLegalMoves(gamePosition.sideToMove, legal);
  auto found = std::find_if(legal.begin(), legal.end(), [&](const MoveEntry& e) { return e.move == parsed.move; });
  if (found == legal.end()) return false;
  gamePosition.MakeMove(*found);
  AdvanceSearchId();
  if (GetGameEndText(result)) return false;
  Think();
  if (hardMode && gamePosition.plyCount > 0) Ponder();
  return true;
}

int32_t saturate(long long value) {
  return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void levelCommand(const std::string& text) {
  std::istringstream in(text);
  std::string keyword;
  long moves = 0, minutes = 0;
  in >> keyword;
  if (in >> moves) {
    transTable.levelMoves = saturate(moves);
    if (in >> minutes) transTable.levelMinutes = saturate(minutes);
  }
  transTable.timeLeftMs = saturate(static_cast<long long>(transTable.levelMinutes) * 60000);
  transTable.timeMode = 2;
  maxDepth = 50;
  thinkTimeMs = 86400000;
}

// The command's second word with ".fen" appended unless it already names one.
std::string fenFileName(const std::string& text) {
  std::istringstream in(text);
  std::string keyword, name;
  in >> keyword >> name;
  if (!name.empty() && name.find(".fen") == std::string::npos) name += ".fen";
  return name;
}

bool loadCommand(const std::string& text) {
  std::lock_guard<EngineMutex> lock(GetEngineMutex());
  transTable.Clear();
  std::string name = fenFileName(text);
  FILE* file = name.empty() ? nullptr : crt::fopen(name.c_str(), "r");
  if (!file) return false;
  char line[256] = {};
  if (!std::fgets(line, sizeof line, file)) line[0] = 0;
  std::fclose(file);
  gamePosition.SetFen(line, true);
  return true;
}

bool saveCommand(const std::string& text) {
  std::string name = fenFileName(text);
  return !name.empty() && ReplaceFile(ResolvePath(name), gamePosition.GetFen() + "\n");
}

std::string firstWord(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  in >> word;
  return word;
}

}  // namespace

bool GetGameEndText(std::string& text) {
  if (!gameHasEnded(text)) return false;
  hardMode = false;
  return true;
}

bool IsMoveCommand(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' || c == '[') return false;
    if (i > 0 && c >= '0' && c <= '9') return true;
  }
  return text.find("O-O") != std::string::npos;
}

bool ChessEngineCommand(const std::string& text) {
  MoveEntry entry;
  if (IsMoveCommand(text) && gamePosition.ParseMove(text, entry)) return PlayMove(entry);
  if (text == "easy") {
    hardMode = false;
    return true;
  }
  if (text == "hard") {
    hardMode = true;
    if (gamePosition.plyCount > 0) Ponder();
    return true;
  }
  if (text == "hint") return true;
  const std::string keyword = firstWord(text);
  if (keyword == "level") {
    levelCommand(text);
    return true;
  }
  if (keyword == "load") return loadCommand(text);
  if (keyword == "save") return saveCommand(text);
  ChessEngineNewGame(text);
  return true;
}

void ChessEngineNewGame(const std::string& text) {
  if (text != "new") return;
  auto lock = StopSearch();
  gamePosition.SetFen(CChessPosition::kStartFen, true);
}

}  // namespace chess
