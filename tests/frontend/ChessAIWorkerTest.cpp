#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "frontend/board/CChessAIWorker.h"

namespace {

// Threads of this process at the lowest priority there is, from the kernel's own record.
int idleThreads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream file(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(file)), {});
    // The fields after the name (which may hold blanks) start at the last ')'; nice is the 19th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
    }
    count += field == "19";
  }
  return count;
}

// A search that takes a core must leave the frames and the window their time.
TEST(ChessAIWorker, SearchesAtIdlePriority) {
  int before = idleThreads();
  CChessAIWorker worker;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (idleThreads() == before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(idleThreads(), before + 1);
}

}  // namespace
