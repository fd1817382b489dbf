// perft FEN DEPTH [divide]: leaf count of the legal move tree and nodes per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "ProgramStart.h"
#include "chess/ChessEngine.h"
#include "chess/Perft.h"

// Times one count from a single pair of clock readings; the divide branch adds its per-move counts
// into the same total, so both ways end in the same summary.
constexpr char kUsage[] =
    "usage: perft \"FEN\" DEPTH [divide]\n"
    "The leaf count of the legal move tree and nodes per second; \"divide\" counts each first move's tree.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 2, 3})) return *end;
  chess::ChessEngineInit();
  chess::CChessPosition position;
  // A rejected FEN only warns on stderr; the count still runs on whatever the position then holds.
  if (!position.SetFen(argv[1], false)) std::fprintf(stderr, "warning: not a valid position\n");
  const int depth = std::atoi(argv[2]);
  const bool divide = argc > 3 && std::strcmp(argv[3], "divide") == 0;

  auto start = std::chrono::steady_clock::now();
  uint64_t nodes = 0;
  if (divide) {
    // The printing falls inside the timed span, so the rate with divide includes the output.
    for (const auto& [move, count] : chess::PerftDivide(position, depth)) {
      std::printf("%s %llu\n", move.c_str(), static_cast<unsigned long long>(count));
      nodes += count;
    }
  } else {
    nodes = chess::Perft(position, depth);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 197281 nodes in 0.05 s give nps 3945620; a zero reading prints 0 rather than dividing by it.
  std::printf("nodes %llu\ntime %.3f s\nnps %.0f\n", static_cast<unsigned long long>(nodes), seconds,
              seconds > 0 ? nodes / seconds : 0.0);
  return 0;
}
