// Built with ThreadSanitizer: a search on a worker thread while the main thread changes the
// difficulty and then starts a new game, the only engine writes allowed during a search.
#include <chrono>
#include <cstdio>
#include <thread>

#include "chess/CChessRecord.h"
#include "chess/ChessEngine.h"

namespace {

bool Check(bool condition, const char* what) {
  if (!condition) std::fprintf(stderr, "FAILED: %s\n", what);
  return condition;
}

}  // namespace

int main() {
  CChessRecord::InitEngine();
  CChessRecord::NewGame();
  chess::MoveEntry first;
  CChessRecord::ParseLegalMove("e2e4", first);
  CChessRecord::ApplyMove(first);
  chess::thinkTimeMs = 60000;

  bool found = true;
  std::thread worker([&] {
    chess::MoveEntry move;
    found = CChessRecord::ComputeMove(move);
  });
  // The worker holds the engine while it searches; a loaded machine may start it late.
  while (chess::GetEngineMutex().try_lock()) {
    chess::GetEngineMutex().unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The two slowest levels: each write leaves the search over a second and a half to run before
  // the think time is raised again, so only the new game can end it.
  for (int i = 0; i < 20; ++i) {
    CChessRecord::SetDifficulty(i % 2);
    chess::thinkTimeMs = 60000;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto asked = std::chrono::steady_clock::now();
  CChessRecord::NewGame();
  worker.join();
  const auto waited = std::chrono::steady_clock::now() - asked;

  bool ok = Check(!found, "the stopped search reports no move");
  ok = Check(waited < std::chrono::seconds(5), "the search returns promptly") && ok;
  ok = Check(chess::gamePosition.GetFen() == chess::CChessPosition::kStartFen, "the new game starts") && ok;
  ok = Check(CChessRecord::GetMoves().empty(), "the move list is empty") && ok;
  return ok ? 0 : 1;
}
