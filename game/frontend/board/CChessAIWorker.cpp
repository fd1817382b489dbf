#include "frontend/board/CChessAIWorker.h"

#include <chrono>

#include "chess/CChessRecord.h"
#include "platform/win32/Threads.h"

namespace {

constexpr CChessRecord::Strength kFullStrength{2000, 0};

int LevelOf(const ChessAIJob& job) { return job.side == chess::kBlack ? job.darkLevel : job.whiteLevel; }

}  // namespace

CChessAIWorker::CChessAIWorker() : m_thread([this] { Run(); }) {}

CChessAIWorker::~CChessAIWorker() {
  Cancel();
  m_quit = true;
  m_go.release();
  m_thread.join();
}

void CChessAIWorker::Start(const ChessAIJob& job) {
  m_job = job;
  m_job.generation = m_generation;
  m_busy = true;
  m_go.release();
}

bool CChessAIWorker::TakeResult(ChessAIResult& result) {
  if (!m_busy || !m_done.try_acquire()) return false;
  m_busy = false;
  result = m_result;
  return IsCurrent(result.job);
}

void CChessAIWorker::Cancel() {
  ++m_generation;
  if (!m_busy) return;
  // A search that had not begun when first asked resets the stop state as it begins: ask again.
  do CChessRecord::StopComputeMove();
  while (!m_done.try_acquire_for(std::chrono::milliseconds(5)));
  m_busy = false;
}

void CChessAIWorker::Run() {
  // The search may take every cycle it gets; the frames and the window come first.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
  for (;;) {
    m_go.acquire();
    if (m_quit) return;
    m_result = Compute(m_job);
    m_done.release();
  }
}

ChessAIResult CChessAIWorker::Compute(const ChessAIJob& job) const {
  const CChessRecord::Strength saved = CChessRecord::GetStrength();
  if (job.hint) CChessRecord::SetStrength(kFullStrength);
  ChessAIResult result{{}, job};
  if (job.mode == kModeBattle) CChessRecord::SetDifficulty(LevelOf(job));
  // The board plays and records the move on the main thread, as it does the player's.
  bool found = CChessRecord::ComputeMove(result.move);
  // One more try at full strength, unless the search was stopped because the job was cancelled.
  if (!found && IsCurrent(job)) {
    CChessRecord::SetStrength(kFullStrength);
    if (job.mode == kModeBattle) CChessRecord::SetDifficulty(LevelOf(job));
    found = CChessRecord::ComputeMove(result.move);
  }
  if (!found) result.move = {};
  CChessRecord::SetStrength(saved);
  return result;
}
