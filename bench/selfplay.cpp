// selfplay LEVEL_A LEVEL_B GAMES [FIRST_GAME]: games between two levels with their real think
// times and noise, colours alternating (A has White in even games), and the score of A.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ProgramStart.h"
#include "chess/CChessRecord.h"
#include "chess/ChessEngine.h"

namespace {

constexpr int kMaxPlies = 400;  // adjudicated a draw beyond this

// 1 White won, 0 Black won, 4 drawn.
int playGame(int whiteLevel, int blackLevel, std::string& moves) {
  CChessRecord::NewGame();
  for (int ply = 0; ply < kMaxPlies; ++ply) {
    int result = CChessRecord::GetResult();
    if (result != 2) return result;
    const int side = chess::gamePosition.sideToMove;
    CChessRecord::SetDifficulty(side == chess::kWhite ? whiteLevel : blackLevel);
    chess::MoveEntry move;
    while (!CChessRecord::ComputeMove(move)) {
      chess::thinkTimeMs = 2000;  // as the board's worker does when no move was found
    }
    CChessRecord::ApplyMove(move);
    moves += CChessRecord::GetMoves().back() + " ";
  }
  return 4;
}

}  // namespace

constexpr char kUsage[] =
    "usage: selfplay LEVEL_A LEVEL_B GAMES [FIRST_GAME]\n"
    "Games between two levels, colours alternating, and the score of A.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 3, 4})) return *end;
  const int levelA = std::atoi(argv[1]), levelB = std::atoi(argv[2]), games = std::atoi(argv[3]);
  const int first = argc > 4 ? std::atoi(argv[4]) : 0;
  CChessRecord::InitEngine();
  int wins = 0, draws = 0, losses = 0;
  for (int game = first; game < first + games; ++game) {
    const bool aIsWhite = game % 2 == 0;
    std::string moves;
    const int result = playGame(aIsWhite ? levelA : levelB, aIsWhite ? levelB : levelA, moves);
    const char* outcome = "draw";
    if (result == 4) {
      ++draws;
    } else if ((result == 1) == aIsWhite) {
      ++wins;
      outcome = "A wins";
    } else {
      ++losses;
      outcome = "A loses";
    }
    std::printf("game %d: A (level %d) plays %s, %zu plies, %s\n  %s\n", game, levelA, aIsWhite ? "White" : "Black",
                CChessRecord::GetMoves().size(), outcome, moves.c_str());
    std::fflush(stdout);
  }
  std::printf("level %d against level %d: wins %d, draws %d, losses %d, score %.1f of %d\n", levelA, levelB, wins, draws,
              losses, wins + 0.5 * draws, games);
  return 0;
}
