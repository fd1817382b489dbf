// Built with ThreadSanitizer: the board's worker searching while the main thread cancels the job
// and starts a new game, before and during the search; the cancelled moves are never handed over
// and never made in the new game, and the worker serves the next job, whose move it hands over
// without making it.
#include <chrono>
#include <cstdio>
#include <thread>

#include "chess/CChessRecord.h"
#include "chess/ChessEngine.h"
#include "frontend/board/CChessAIWorker.h"

namespace {

bool Check(bool condition, const char* what) {
  if (!condition) std::fprintf(stderr, "FAILED: %s\n", what);
  return condition;
}

bool waitForResult(CChessAIWorker& worker, ChessAIResult& result) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!worker.TakeResult(result)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool cancelAndStartAfresh(CChessAIWorker& worker, int waitMs) {
  CChessRecord::NewGame();
  chess::MoveEntry first;
  CChessRecord::ParseLegalMove("e2e4", first);
  CChessRecord::ApplyMove(first);
  CChessRecord::SetDifficulty(0);
  ChessAIJob job;
  job.mode = kModePlayerWhite;
  job.side = chess::kBlack;
  worker.Start(job);
  std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
  const auto asked = std::chrono::steady_clock::now();
  worker.Cancel();
  CChessRecord::NewGame();
  const auto waited = std::chrono::steady_clock::now() - asked;
  ChessAIResult result;
  bool ok = Check(!worker.IsBusy(), "the cancelled job is over");
  ok = Check(!worker.TakeResult(result), "no result of the cancelled job") && ok;
  // Generous: under ThreadSanitizer on a loaded machine a thread may wait long for a processor.
  ok = Check(waited < std::chrono::seconds(10), "the cancel returns promptly") && ok;
  ok = Check(chess::gamePosition.GetFen() == chess::CChessPosition::kStartFen, "the new game starts") && ok;
  ok = Check(CChessRecord::GetMoves().empty(), "the move list is empty") && ok;
  return ok;
}

}  // namespace

int main() {
  CChessRecord::InitEngine();
  CChessAIWorker worker;
  bool ok = cancelAndStartAfresh(worker, 0);
  ok = cancelAndStartAfresh(worker, 200) && ok;

  CChessRecord::SetDifficulty(9);
  ChessAIJob job;
  job.mode = kModeBattle;
  job.whiteLevel = 9;
  worker.Start(job);
  ChessAIResult result;
  ok = Check(waitForResult(worker, result), "the next job finishes") && ok;
  ok = Check(result.move.move != chess::kNoMove, "with a move") && ok;
  // The board records and makes the move it is handed, on the main thread.
  ok = Check(CChessRecord::GetMoves().empty(), "handed over, neither recorded nor made") && ok;
  ok = Check(chess::gamePosition.GetFen() == chess::CChessPosition::kStartFen, "the position stays") && ok;
  return ok ? 0 : 1;
}
