// search [DEPTH]: for fixed middle-game positions, the search at a fixed depth (repeatable
// node counts) and at each of the ten levels' think times and noise: iteration reached, nodes,
// nodes per second and the chosen move.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "chess/CChessRecord.h"
#include "chess/CTransTable.h"
#include "chess/ChessEngine.h"
#include "chess/Notation.h"
#include "chess/Search.h"

namespace {

const char* kPositions[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQ1RK1 b - - 0 9",
    "2r2rk1/1bqnbppp/pp1ppn2/8/2PNP3/1PN1BP2/P2QB1PP/2RR2K1 w - - 0 15",
};

void Run(const char* fen, const char* label) {
  chess::gamePosition.SetFen(fen, true);
  auto start = std::chrono::steady_clock::now();
  bool moved = chess::Think();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string move = moved ? chess::MoveToText(chess::rootMoves[0]) : "none";
  std::printf("  %-10s depth %2d  nodes %10llu  time %6.3f s  nps %9.0f  score %6d  move %s\n", label,
              chess::iterationDepth - 1, static_cast<unsigned long long>(chess::searchNodes), seconds,
              seconds > 0 ? chess::searchNodes / seconds : 0.0, chess::bestScore, move.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int depth = argc > 1 ? std::atoi(argv[1]) : 6;
  CChessRecord::InitEngine();
  for (const char* fen : kPositions) {
    std::printf("%s\n", fen);
    chess::maxDepth = depth;
    chess::thinkTimeMs = 1000 * 3600;
    chess::transTable.evalNoise = 0;
    char label[32];
    std::snprintf(label, sizeof label, "fixed");
    Run(fen, label);
    chess::maxDepth = 50;
    for (int level = 0; level <= 9; ++level) {
      CChessRecord::SetDifficulty(level);
      std::snprintf(label, sizeof label, "level %d", level);
      Run(fen, label);
    }
  }
  return 0;
}
