// search [DEPTH] [levels]: the engine's signature, the fixed-depth searches of its five
// positions (repeatable node counts, their sum on one line, and the nodes per second by the wall
// clock and by the search thread's processor time), then with
// "levels" each position at each of the ten levels' think times and noise: iteration reached,
// nodes, nodes per second and the chosen move.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "ProgramStart.h"
#include "chess/CChessRecord.h"
#include "chess/ChessEngine.h"
#include "chess/Notation.h"
#include "chess/Search.h"
#include "chess/SearchSignature.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double perSecond(uint64_t count, double seconds) { return seconds > 0 ? count / seconds : 0.0; }

void signature(int depth) {
  uint64_t total = 0;
  double totalSeconds = 0, totalCpuSeconds = 0;
  std::string counts;
  const auto searches = chess::RunSearchSignature(depth);
  for (size_t i = 0; i < searches.size(); ++i) {
    const chess::SignatureSearch& search = searches[i];
    std::string move = search.move ? chess::MoveToText({0, search.move}) : "none";
    std::printf("%s\n  depth %2d  nodes %10llu  time %6.3f s  nps %9.0f  score %6d  move %s\n",
                chess::kSignaturePositions[i], depth, static_cast<unsigned long long>(search.nodes), search.seconds,
                perSecond(search.nodes, search.seconds), search.score, move.c_str());
    total += search.nodes;
    totalSeconds += search.seconds;
    totalCpuSeconds += search.cpuSeconds;
    counts += (counts.empty() ? "" : ", ") + std::to_string(search.nodes);
  }
  std::printf("signature depth %d: %llu nodes (%s)\n", depth, static_cast<unsigned long long>(total), counts.c_str());
  std::printf("signature time %.3f s, nps %.0f\n", totalSeconds, perSecond(total, totalSeconds));
  std::printf("signature cpu time %.3f s, nps %.0f\n", totalCpuSeconds, perSecond(total, totalCpuSeconds));
}

void Levels() {
  chess::maxDepth = 50;
  for (const char* fen : chess::kSignaturePositions) {
    std::printf("%s\n", fen);
    for (int level = 0; level <= 9; ++level) {
      CChessRecord::SetDifficulty(level);
      chess::gamePosition.SetFen(fen, true);
      auto start = std::chrono::steady_clock::now();
      bool moved = chess::Think();
      double seconds = secondsSince(start);
      std::string move = moved ? chess::MoveToText(chess::rootMoves[0]) : "none";
      std::printf("  level %d  depth %2d  nodes %10llu  time %6.3f s  nps %9.0f  score %6d  move %s\n", level,
                  chess::iterationDepth - 1, static_cast<unsigned long long>(chess::searchNodes), seconds,
                  perSecond(chess::searchNodes, seconds), chess::bestScore, move.c_str());
    }
  }
}

}  // namespace

constexpr char kUsage[] =
    "usage: search [DEPTH] [levels]\n"
    "The engine's signature searches; \"levels\" adds each position at each of the ten levels.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 0, 2})) return *end;
  const int depth = argc > 1 ? std::atoi(argv[1]) : chess::kSignatureDepth;
  const bool levels = argc > 2 && std::strcmp(argv[2], "levels") == 0;
  CChessRecord::InitEngine();
  signature(depth);
  if (levels) Levels();
  return 0;
}
