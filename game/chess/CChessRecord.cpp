#include "chess/CChessRecord.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <limits>

#include "chess/Bitboard.h"
#include "chess/CTransTable.h"
#include "chess/ChessEngine.h"
#include "chess/EngineCommands.h"
#include "chess/PgnMovetext.h"
#include "chess/Search.h"
#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"
#include "platform/crt/CrtFile.h"
#include "platform/crt/CrtString.h"

using namespace chess;

std::vector<std::string> CChessRecord::s_moves;

namespace {

constexpr size_t kPgnLineWidth = 80;
constexpr size_t kTagTextLimit = 127;
constexpr size_t kMoveTokenLimit = 7;
// A header line beyond this is not a tag we write; the rest of it is dropped.
constexpr size_t kHeaderLineLimit = 4096;

bool isBlank(int c) { return c != EOF && std::isspace(static_cast<unsigned char>(c)); }

// The rest of the line, without its line break.
std::string readRestOfLine(FILE* file) {
  std::string line;
  for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file))
    if (line.size() < kHeaderLineLimit) line += static_cast<char>(c);
  return line;
}

// The run of non-blank characters from `at`, at most `limit` of them.
std::string Word(const std::string& text, size_t& at, size_t limit) {
  while (at < text.size() && isBlank(static_cast<unsigned char>(text[at]))) ++at;
  size_t start = at;
  while (at < text.size() && !isBlank(static_cast<unsigned char>(text[at])) && at - start < limit) ++at;
  return text.substr(start, at - start);
}

// A tag pair read as `[tag "value` up to the value's first blank: the value keeps the closing
// quote and bracket, and numbers are read from its start.
void applyTag(const std::string& line, std::string* arena, int* mode, float* difficulty, float* whiteTime,
              float* blackTime) {
  size_t at = 0;
  const std::string tag = Word(line, at, kTagTextLimit);
  while (at < line.size() && isBlank(static_cast<unsigned char>(line[at]))) ++at;
  if (at >= line.size() || line[at] != '"') return;
  ++at;
  const std::string value = Word(line, at, kTagTextLimit);
  const char* name = tag.c_str();
  if (crt::stricmp(name, "Arena") == 0 && arena) *arena = value.substr(0, value.find('"'));
  if (crt::stricmp(name, "Mode") == 0 && mode) *mode = crt::atoi(value.c_str());
  if (crt::stricmp(name, "Difficulty") == 0 && difficulty) *difficulty = static_cast<float>(crt::atof(value.c_str()));
  if (crt::stricmp(name, "WhiteTime") == 0 && whiteTime) *whiteTime = static_cast<float>(crt::atof(value.c_str()));
  if (crt::stricmp(name, "DarkTime") == 0 && blackTime) *blackTime = static_cast<float>(crt::atof(value.c_str()));
}

// A token longer than the format's seven characters matches no move.
bool parseLegalMoveOn(CChessPosition& position, const std::string& text, MoveEntry& move) {
  MoveList legal;
  position.GenerateLegalMoves(position.sideToMove, legal);
  MoveEntry parsed;
  if (!position.ParseMove(text, parsed)) return false;
  if (std::none_of(legal.begin(), legal.end(), [&](const MoveEntry& e) { return e.move == parsed.move; })) return false;
  move = parsed;
  return true;
}

// A tag line after its "[": the line of a file cut inside it lacks the closing quote and bracket.
bool isWholeTag(std::string line) {
  while (!line.empty() && isBlank(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line.size() >= 2 && line.compare(line.size() - 2, 2, "\"]") == 0;
}

// Past the tag lines, at the first character of the move text; whether a Result tag was among
// them, which promises a result token at the end of the moves.
bool skipTags(FILE* file) {
  bool resultTag = false;
  int c;
  while ((c = std::fgetc(file)) == '[') {
    size_t at = 0;
    resultTag = crt::stricmp(Word(readRestOfLine(file), at, kTagTextLimit).c_str(), "Result") == 0 || resultTag;
  }
  if (c != EOF) std::ungetc(c, file);
  return resultTag;
}

bool playToken(const std::string& token) {
  MoveEntry move;
  if (token.size() > kMoveTokenLimit || !CChessRecord::ParseLegalMove(token, move)) return false;
  CChessRecord::ApplyMove(move);
  return true;
}

int wholeSeconds(float seconds) {
  if (!(std::fabs(seconds) < 2e9f)) return 0;  // out of range or not a number
  return static_cast<int>(seconds);
}

// The result token of the game as it stands. A search runs only while the game goes on, and
// while one runs the position is the worker's.
const char* resultToken() {
  std::unique_lock<EngineMutex> lock(GetEngineMutex(), std::try_to_lock);
  switch (lock.owns_lock() ? CChessRecord::GetResult() : CChessRecord::kGameGoesOn) {
    case CChessRecord::kBlackWon: return "0-1";
    case CChessRecord::kWhiteWon: return "1-0";
    case CChessRecord::kDrawn: return "1/2-1/2";
    default: return "*";
  }
}

// The move text ends with the result, so a file cut inside its moves shows it.
std::string moveText(const std::vector<std::string>& moves, const char* result) {
  std::string text, buffer;
  for (size_t i = 0; i < moves.size(); i += 2) {
    buffer += std::to_string(i / 2 + 1) + ". " + moves[i] + " ";
    if (i + 1 < moves.size()) buffer += moves[i + 1] + " ";
    // Lines are broken only after a complete pair with moves still to come.
    if (i + 2 < moves.size() && buffer.size() > kPgnLineWidth) {
      size_t cut = buffer.rfind(' ', kPgnLineWidth - 1);
      text += buffer.substr(0, cut) + "\n";
      buffer.erase(0, cut + 1);
    }
  }
  return text + buffer + result + " \n\n";
}

template <typename... Values>
std::string Format(const char* format, Values... values) {
  const int length = std::snprintf(nullptr, 0, format, values...);
  if (length <= 0) return "";
  std::string line(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(line.data(), line.size(), format, values...);
  line.pop_back();
  return line;
}

}  // namespace

bool CChessRecord::InitEngine() {
  ChessEngineInit();
  return true;
}

bool CChessRecord::NewGame() {
  auto lock = StopSearch();
  s_moves.clear();
  ChessEngineCommand("new");
  return true;
}

void CChessRecord::SetDifficulty(int level) {
  // A level read back from a saved game is outside input; noise below zero would divide by zero.
  level = std::clamp(level, 0, 9);
  thinkTimeMs = 1850 - 200 * level;
  transTable.evalNoise = 1000 * level;
}

CChessRecord::Strength CChessRecord::GetStrength() { return {thinkTimeMs, transTable.evalNoise}; }

void CChessRecord::SetStrength(const Strength& strength) {
  thinkTimeMs = strength.thinkTimeMs;
  transTable.evalNoise = strength.evalNoise;
}

void CChessRecord::StopComputeMove() { stopState = kAbort; }

CChessRecord::Result CChessRecord::GetResult() {
  std::string text;
  if (!GetGameEndText(text)) return kGameGoesOn;
  if (text == "1") return kWhiteWon;
  if (text == "0") return kBlackWon;
  return kDrawn;
}

bool CChessRecord::IsInCheck(int side) {
  if (side != kWhite && side != kBlack) return false;
  return gamePosition.InCheck(side);
}

int CChessRecord::GetPieceKind(int file, int rank) {
  if (file < 0 || file > 7 || rank < 0 || rank > 7) return kEmpty;
  return KindOf(gamePosition.board[56 - 8 * rank + file]);
}

int CChessRecord::GetPieceColour(int file, int rank) {
  if (file < 0 || file > 7 || rank < 0 || rank > 7) return kWhite;
  return ColourOf(gamePosition.board[56 - 8 * rank + file]);
}

bool CChessRecord::IsWhiteToMove() { return gamePosition.sideToMove == kWhite; }

MoveList CChessRecord::GetLegalMovesFrom(int file, int rank) {
  MoveList legal, from;
  if (file < 0 || file > 7 || rank < 0 || rank > 7) return from;
  gamePosition.GenerateLegalMoves(gamePosition.sideToMove, legal);
  const Square square = 56 - 8 * rank + file;
  std::copy_if(legal.begin(), legal.end(), std::back_inserter(from),
               [square](const MoveEntry& e) { return MoveFrom(e.move) == square; });
  return from;
}

bool CChessRecord::ParseLegalMove(const std::string& text, MoveEntry& move) {
  return parseLegalMoveOn(gamePosition, text, move);
}

bool CChessRecord::ComputeMove(MoveEntry& move) {
  std::lock_guard<EngineMutex> lock(GetEngineMutex());
  if (!Think() || rootMoves.empty()) return false;
  MoveList legal;
  gamePosition.GenerateLegalMoves(gamePosition.sideToMove, legal);
  for (const MoveEntry& entry : rootMoves) {
    if (std::none_of(legal.begin(), legal.end(), [&](const MoveEntry& e) { return e.move == entry.move; })) continue;
    move = entry;
    return true;
  }
  return false;
}

void CChessRecord::ApplyMove(const MoveEntry& move) {
  std::lock_guard<EngineMutex> lock(GetEngineMutex());
  Record(move);
  AdvanceSearchId();
}

void CChessRecord::Record(const MoveEntry& move) {
  s_moves.push_back(gamePosition.MoveToSan(move));
  gamePosition.MakeMove(move);
}

bool CChessRecord::SavePgn(const std::string& path, const std::string& arena, int mode, float difficulty,
                           float whiteTime, float blackTime) {
  if (s_moves.empty()) return false;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (const std::tm* today = std::localtime(&now)) local = *today;
  std::string text = "[Event \"\"]\n[Site \"\"]\n";
  text += Format("[Date \"%4d.%02d.%02d\"]\n", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const char* result = resultToken();
  text += Format("[Round \"\"]\n[White \"Player\"]\n[Black \"Quenmar\"]\n[Result \"%s\"]\n", result);
  text += Format("[Arena \"%s\"]\n[Mode \"%d\"]\n[Difficulty \"%.02f\"]\n", arena.c_str(), mode, difficulty);
  text += Format("[WhiteTime \"%d\"]\n[DarkTime \"%d\"]\n\n", wholeSeconds(whiteTime), wholeSeconds(blackTime));
  // Whole or not at all: an earlier save of the name stays as it was when the disk is full.
  return ReplaceFile(ResolvePath(path), text + moveText(s_moves, result));
}

bool CChessRecord::ReadPgnHeader(const std::string& path, std::string* arena, int* mode, float* difficulty,
                                 float* whiteTime, float* blackTime) {
  FILE* file = crt::fopen(path.c_str(), "r");
  if (!file) return false;
  bool whole = true;
  while (whole && std::fgetc(file) == '[') {
    const std::string line = readRestOfLine(file);
    whole = isWholeTag(line);
    if (whole) applyTag(line, arena, mode, difficulty, whiteTime, blackTime);
  }
  std::fclose(file);
  return whole;
}

bool CChessRecord::CheckPgnMoves(const std::string& path) {
  FILE* file = crt::fopen(path.c_str(), "r");
  if (!file) return false;
  const bool resultPromised = skipTags(file);
  // The main menu's load comes before any board has started the engine.
  InitAttackTables();
  CChessPosition position;
  position.SetFen(CChessPosition::kStartFen, false);
  CPgnMovetext movetext(file);
  std::string token;
  bool legal = true, ended = false;
  while (legal && movetext.Next(token) && !(ended = IsGameResult(token))) {
    MoveEntry move;
    legal = token.size() <= kMoveTokenLimit && parseLegalMoveOn(position, token, move);
    if (legal) position.MakeMove(move);
  }
  std::fclose(file);
  return legal && (ended || !resultPromised);
}

bool CChessRecord::LoadPgnMoves(const std::string& path, bool* blackToMove, std::string* unplayable) {
  if (blackToMove) *blackToMove = false;
  FILE* file = crt::fopen(path.c_str(), "r");
  if (!file) return false;
  skipTags(file);
  NewGame();
  CPgnMovetext movetext(file);
  std::string token;
  bool loaded = true;
  while (loaded && movetext.Next(token) && !IsGameResult(token)) {
    loaded = playToken(token);
    if (!loaded && unplayable) *unplayable = token;
  }
  std::fclose(file);
  if (blackToMove) *blackToMove = s_moves.size() % 2 == 1;
  return loaded;
}
