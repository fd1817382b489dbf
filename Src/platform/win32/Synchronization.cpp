#include "platform/win32/Synchronization.h"

#include <condition_variable>
#include <new>

#include "platform/win32/KernelObject.h"
#include "platform/win32/LastError.h"

namespace {

std::recursive_mutex& lockOf(CRITICAL_SECTION* section) {
  return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->storage));
}

class SemaphoreObject : public KernelObject {
 public:
  SemaphoreObject(LONG count, LONG maximum) : m_count(count), m_maximum(maximum) {}

  WaitResult Wait(DWORD milliseconds, const std::atomic<bool>* stop) override {
    std::unique_lock<std::mutex> lock(m_lock);
    auto ready = [&] { return m_count > 0 || (stop && *stop); };
    // A test (time-out 0) never waits on the condition, which would cost a system call.
    if (milliseconds == INFINITE)
      m_changed.wait(lock, ready);
    else if (milliseconds > 0)
      m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    if (stop && *stop) return WaitResult::Stopped;
    if (m_count == 0) return WaitResult::TimedOut;
    --m_count;
    return WaitResult::Signalled;
  }

  void WakeWaiters() override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_changed.notify_all();
  }

  bool Release(LONG count, LONG* previous) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (count > m_maximum - m_count) return false;
      if (previous) *previous = m_count;
      m_count += count;
    }
    // Woken after the lock is let go, so a waiter does not wake only to block on it again.
    m_changed.notify_all();
    return true;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  LONG m_count;
  const LONG m_maximum;
};

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section) { new (section->storage) std::recursive_mutex; }

void EnterCriticalSection(CRITICAL_SECTION* section) { lockOf(section).lock(); }

void LeaveCriticalSection(CRITICAL_SECTION* section) { lockOf(section).unlock(); }

void DeleteCriticalSection(CRITICAL_SECTION* section) { lockOf(section).~recursive_mutex(); }

HANDLE CreateSemaphore(void*, LONG initialCount, LONG maximumCount, LPCSTR) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AddHandle(std::make_shared<SemaphoreObject>(initialCount, maximumCount));
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
  auto semaphore = std::dynamic_pointer_cast<SemaphoreObject>(FindHandle(handle));
  if (!semaphore || releaseCount <= 0) {
    SetLastError(semaphore ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (semaphore->Release(releaseCount, previousCount)) return TRUE;
  SetLastError(ERROR_TOO_MANY_POSTS);
  return FALSE;
}
