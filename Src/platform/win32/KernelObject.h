#pragma once
// The objects behind thread and semaphore handles, and what the waits need to know of the
// calling thread so that TerminateThread can end it without killing it.
#include <atomic>
#include <memory>

#include "platform/win32/Handles.h"

class KernelObject {
 public:
  enum class WaitResult { Signalled, TimedOut, Stopped };
  virtual ~KernelObject() = default;
  // Waits until signalled, the time is up, or `stop` (when given) turns true.
  virtual WaitResult Wait(DWORD milliseconds, const std::atomic<bool>* stop) = 0;
  // Lets every waiter look at its stop flag again.
  virtual void WakeWaiters() = 0;
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// Null for a handle that is not open.
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);

// Raised on a stand-in thread that TerminateThread asked to end; caught where the thread began.
struct ThreadTerminated {};

// The stop flag of the calling thread when it is a stand-in thread, else null.
const std::atomic<bool>* CurrentStopFlag();
// Tells TerminateThread what to wake while the calling thread waits (null when done waiting).
void NoteWaitingOn(const std::shared_ptr<KernelObject>& object);
// Throws ThreadTerminated when the calling stand-in thread was asked to end.
void ExitIfTerminated();
// Sleeps, ending at once (and the thread with it) when the calling stand-in thread is asked to end.
void SleepOrTerminate(DWORD milliseconds);
