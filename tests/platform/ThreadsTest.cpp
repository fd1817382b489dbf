#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/LastError.h"
#include "platform/win32/Synchronization.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Timers.h"

namespace {

// The worker pattern of the chess board: wait for "go", work, signal "done", forever.
struct Worker {
  HANDLE go = CreateSemaphore(nullptr, 0, 1, nullptr);
  HANDLE done = CreateSemaphore(nullptr, 0, 1, nullptr);
  std::atomic<int> passes{0};
  std::atomic<bool> unwound{false};

  static DWORD WINAPI Run(LPVOID self) {
    auto* worker = static_cast<Worker*>(self);
    struct Unwinding {
      Worker* worker;
      ~Unwinding() { worker->unwound = true; }
    } guard{worker};
    for (;;) {
      WaitForSingleObject(worker->go, INFINITE);
      ++worker->passes;
      ReleaseSemaphore(worker->done, 1, nullptr);
    }
  }
  ~Worker() {
    CloseHandle(go);
    CloseHandle(done);
  }
};

}  // namespace

TEST(Threads, SuspendedWorkerRunsPassesAndIsTerminatedByJoining) {
  Worker worker;
  HANDLE thread = CreateThread(nullptr, 0, Worker::Run, &worker, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_IDLE));
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(ResumeThread(thread), 0u);
  for (int pass = 1; pass <= 3; ++pass) {
    EXPECT_EQ(WaitForSingleObject(worker.done, 0), DWORD(WAIT_TIMEOUT));
    ASSERT_TRUE(ReleaseSemaphore(worker.go, 1, nullptr));
    ASSERT_EQ(WaitForSingleObject(worker.done, 5000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(worker.passes, pass);
  }
  EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_TIMEOUT));
  // Blocked on "go": terminating wakes it, unwinds its stack and joins it.
  EXPECT_TRUE(TerminateThread(thread, 0));
  EXPECT_TRUE(worker.unwound);
  EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_OBJECT_0));
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_FALSE(CloseHandle(thread));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(Threads, TerminatingEndsASleepAndANeverResumedThread) {
  std::atomic<bool> started{false};
  auto sleeper = [](LPVOID flag) -> DWORD {
    static_cast<std::atomic<bool>*>(flag)->store(true);
    for (;;) Sleep(60000);
  };
  HANDLE sleeping = CreateThread(nullptr, 0, sleeper, &started, 0, nullptr);
  while (!started) std::this_thread::yield();
  auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(TerminateThread(sleeping, 0));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
  CloseHandle(sleeping);

  std::atomic<bool> ran{false};
  HANDLE never = CreateThread(nullptr, 0, sleeper, &ran, CREATE_SUSPENDED, nullptr);
  EXPECT_TRUE(TerminateThread(never, 0));
  EXPECT_FALSE(ran);
  CloseHandle(never);
}

TEST(Threads, AThreadOutlivesItsClosedHandle) {
  std::atomic<int> value{0};
  HANDLE semaphore = CreateSemaphore(nullptr, 0, 1, nullptr);
  struct Job {
    std::atomic<int>* value;
    HANDLE semaphore;
  } job{&value, semaphore};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID data) -> DWORD {
        auto* job = static_cast<Job*>(data);
        Sleep(20);
        job->value->store(42);
        ReleaseSemaphore(job->semaphore, 1, nullptr);
        return 0;
      },
      &job, 0, nullptr);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_EQ(WaitForSingleObject(semaphore, INFINITE), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(value, 42);
  CloseHandle(semaphore);
}

TEST(Synchronization, SemaphoreCountsStayWithinTheirMaximum) {
  HANDLE semaphore = CreateSemaphore(nullptr, 1, 2, nullptr);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(previous, 1);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TOO_MANY_POSTS));
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(semaphore, 10), DWORD(WAIT_TIMEOUT));
  EXPECT_TRUE(CloseHandle(semaphore));
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), DWORD(WAIT_FAILED));
  EXPECT_EQ(CreateSemaphore(nullptr, 2, 1, nullptr), nullptr);
}

TEST(Synchronization, CriticalSectionsAreReentrantAndExclusive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  long counter = 0;
  auto add = [&] {
    for (int i = 0; i < 10000; ++i) {
      EnterCriticalSection(&section);
      ++counter;
      LeaveCriticalSection(&section);
    }
  };
  std::thread a(add), b(add);
  a.join();
  b.join();
  EXPECT_EQ(counter, 20000);
  DeleteCriticalSection(&section);
}
