#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../core/ThreadRecords.h"
#include "frontend/board/CChessAIWorker.h"
#include "platform/win32/Threads.h"

namespace {

// Threads of this process at the idle priority.
long idleThreads() {
  const std::vector<ThreadRecord> threads = ThreadRecords();
  return std::count_if(threads.begin(), threads.end(), [](const ThreadRecord& t) { return t.nice == kIdleNice; });
}

// A search that takes a core must leave the frames and the window their time.
TEST(ChessAIWorker, SearchesAtIdlePriority) {
  long before = idleThreads();
  CChessAIWorker worker;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (idleThreads() == before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(idleThreads(), before + 1);
}

}  // namespace
