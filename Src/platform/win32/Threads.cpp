#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/win32/KernelObject.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Threads.h"

namespace {

// What GetCurrentThread answers: no handle the table gives out.
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

int niceValueOf(int priority) {
  if (priority <= THREAD_PRIORITY_IDLE) return kIdleNice;
  if (priority < THREAD_PRIORITY_NORMAL) return 10;
  return 0;
}

class ThreadObject : public KernelObject {
 public:
  ~ThreadObject() override {
    if (!m_thread.joinable()) return;
    // The last reference may go with the thread's own end.
    if (m_thread.get_id() == std::this_thread::get_id())
      m_thread.detach();
    else
      m_thread.join();
  }

  void Start(const std::shared_ptr<ThreadObject>& self, LPTHREAD_START_ROUTINE routine, LPVOID parameter,
             bool suspended) {
    m_resumed = !suspended;
    m_thread = std::thread([self, routine, parameter] { self->run(routine, parameter); });
  }

  WaitResult Wait(DWORD milliseconds, const std::atomic<bool>* stop) override {
    std::unique_lock<std::mutex> lock(m_lock);
    auto done = [&] { return m_finished || (stop && *stop); };
    if (milliseconds == INFINITE)
      m_changed.wait(lock, done);
    else
      m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
    if (stop && *stop) return WaitResult::Stopped;
    return m_finished ? WaitResult::Signalled : WaitResult::TimedOut;
  }

  void WakeWaiters() override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_changed.notify_all();
  }

  DWORD Resume() {
    std::lock_guard<std::mutex> guard(m_lock);
    DWORD previous = m_resumed ? 0 : 1;
    m_resumed = true;
    m_changed.notify_all();
    return previous;
  }

  void SetPriority(int priority) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_niceValue = niceValueOf(priority);
    applyPriority();
  }

  // Asks the thread to end and waits until it has.
  void Terminate() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_stop = true;
      m_resumed = true;
      m_changed.notify_all();
    }
    if (std::shared_ptr<KernelObject> waitedOn = waitingOn()) waitedOn->WakeWaiters();
    if (m_thread.get_id() == std::this_thread::get_id()) throw ThreadTerminated{};
    Wait(INFINITE, nullptr);
  }

  void SetWaitingOn(const std::shared_ptr<KernelObject>& object) {
    std::lock_guard<std::mutex> guard(m_waitLock);
    m_waitingOn = object;
  }

  void SleepFor(DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_stop.load(); });
  }

  const std::atomic<bool>& StopFlag() const { return m_stop; }

 private:
  static thread_local ThreadObject* current;
  friend ThreadObject* currentThread();

  void run(LPTHREAD_START_ROUTINE routine, LPVOID parameter) {
    current = this;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      m_threadId = static_cast<pid_t>(gettid());
      applyPriority();
      m_changed.wait(lock, [&] { return m_resumed; });
    }
    try {
      if (!m_stop) routine(parameter);
    } catch (const ThreadTerminated&) {
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_finished = true;
    m_changed.notify_all();
  }

  // Under m_lock. Lowering works for everyone; raising back may need privileges and then fails quietly.
  void applyPriority() {
    if (m_threadId) setpriority(PRIO_PROCESS, static_cast<id_t>(m_threadId), m_niceValue);
  }

  std::shared_ptr<KernelObject> waitingOn() {
    std::lock_guard<std::mutex> guard(m_waitLock);
    return m_waitingOn;
  }

  std::thread m_thread;
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_resumed = false;
  bool m_finished = false;
  std::atomic<bool> m_stop{false};
  pid_t m_threadId = 0;
  int m_niceValue = 0;
  std::mutex m_waitLock;
  std::shared_ptr<KernelObject> m_waitingOn;
};

thread_local ThreadObject* ThreadObject::current = nullptr;

ThreadObject* currentThread() { return ThreadObject::current; }

std::shared_ptr<ThreadObject> findThread(HANDLE handle) {
  auto thread = std::dynamic_pointer_cast<ThreadObject>(FindHandle(handle));
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

}  // namespace

const std::atomic<bool>* CurrentStopFlag() {
  ThreadObject* thread = currentThread();
  return thread ? &thread->StopFlag() : nullptr;
}

void NoteWaitingOn(const std::shared_ptr<KernelObject>& object) {
  if (ThreadObject* thread = currentThread()) thread->SetWaitingOn(object);
}

void ExitIfTerminated() {
  ThreadObject* thread = currentThread();
  if (thread && thread->StopFlag()) throw ThreadTerminated{};
}

void SleepOrTerminate(DWORD milliseconds) {
  ThreadObject* thread = currentThread();
  if (!thread) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  thread->SleepFor(milliseconds);
  ExitIfTerminated();
}

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD flags, DWORD* threadId) {
  if (!routine) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  static std::atomic<DWORD> nextId{1};
  auto thread = std::make_shared<ThreadObject>();
  thread->Start(thread, routine, parameter, (flags & CREATE_SUSPENDED) != 0);
  if (threadId) *threadId = nextId++;
  return AddHandle(thread);
}

DWORD ResumeThread(HANDLE handle) {
  std::shared_ptr<ThreadObject> thread = findThread(handle);
  return thread ? thread->Resume() : static_cast<DWORD>(-1);
}

HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL SetThreadPriority(HANDLE handle, int priority) {
  if (handle == kCurrentThread)
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceValueOf(priority)) == 0 ? TRUE : FALSE;
  std::shared_ptr<ThreadObject> thread = findThread(handle);
  if (!thread) return FALSE;
  thread->SetPriority(priority);
  return TRUE;
}

BOOL TerminateThread(HANDLE handle, DWORD) {
  std::shared_ptr<ThreadObject> thread = findThread(handle);
  if (!thread) return FALSE;
  thread->Terminate();
  return TRUE;
}
