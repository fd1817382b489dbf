#pragma once
// The computer's moves, searched on a thread of their own and never made there: the engine's
// position stays as it was until the board plays the result. A job carries a copy of what the
// search needs from the board, taken when it starts, so the board may change meanwhile. Each
// job belongs to a generation; cancelling one stops its search, waits for the thread to let go
// of the engine and throws the move away, so it is never played in a later game.
#include <atomic>
#include <cstdint>
#include <semaphore>
#include <thread>

#include "chess/ChessTypes.h"
#include "frontend/board/ChessGameMode.h"

struct ChessAIJob {
  ChessGameMode mode = kModeTwoPlayers;  // a battle sets each side's level before its search
  chess::Colour side = chess::kWhite;  // whose battle level applies
  int whiteLevel = 5;
  int darkLevel = 5;
  bool hint = false;  // searched at full strength, and only shown
  uint32_t generation = 0;
};

struct ChessAIResult {
  chess::MoveEntry move;  // move 0 when the search found none
  ChessAIJob job;
};

class CChessAIWorker {
 public:
  CChessAIWorker();
  // Stops a running search and ends the thread.
  ~CChessAIWorker();
  CChessAIWorker(const CChessAIWorker&) = delete;
  CChessAIWorker& operator=(const CChessAIWorker&) = delete;

  // The caller starts no second job before the first is collected or cancelled.
  void Start(const ChessAIJob& job);
  bool IsBusy() const { return m_busy; }
  // Without waiting: true once the job finished; its result is then handed over.
  bool TakeResult(ChessAIResult& result);
  // Returns only when the thread no longer touches the engine.
  void Cancel();
  uint32_t GetGeneration() const { return m_generation; }

 private:
  void Run();
  ChessAIResult Compute(const ChessAIJob& job) const;
  bool IsCurrent(const ChessAIJob& job) const { return job.generation == m_generation; }

  std::binary_semaphore m_go{0};
  std::binary_semaphore m_done{0};
  std::atomic<uint32_t> m_generation{0};
  bool m_busy = false;  // main thread only
  bool m_quit = false;  // written before the go that ends the thread
  ChessAIJob m_job;        // written before go, read by the thread after it
  ChessAIResult m_result;  // written before done, read after it
  std::thread m_thread;
};
