#include "chess/SearchSignature.h"

#include <chrono>

#include "chess/CTransTable.h"
#include "chess/ChessEngine.h"
#include "chess/Search.h"
#include "platform/ThreadTime.h"

namespace chess {

const char* const kSignaturePositions[5] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQ1RK1 b - - 0 9",
    "2r2rk1/1bqnbppp/pp1ppn2/8/2PNP3/1PN1BP2/P2QB1PP/2RR2K1 w - - 0 15",
};

std::array<SignatureSearch, 5> RunSearchSignature(int depth) {
  const int savedThinkMs = thinkTimeMs, savedDepth = maxDepth, savedNoise = transTable.evalNoise;
  thinkTimeMs = 1000 * 3600;
  maxDepth = depth;
  transTable.evalNoise = 0;
  transTable.Reset();
  std::array<SignatureSearch, 5> searches;
  for (size_t i = 0; i < searches.size(); ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    gamePosition.SetFen(kSignaturePositions[i], true);
    SignatureSearch& search = searches[i];
    if (Think()) {
      search.score = bestScore;
      search.move = rootMoves[0].move;
    }
    search.nodes = searchNodes;
    search.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    search.cpuSeconds = ThreadCpuSeconds() - cpuStart;
  }
  thinkTimeMs = savedThinkMs;
  maxDepth = savedDepth;
  transTable.evalNoise = savedNoise;
  return searches;
}

}  // namespace chess
