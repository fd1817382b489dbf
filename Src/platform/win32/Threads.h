#pragma once
// Threads over std::thread. No thread is ever killed: TerminateThread asks the thread to end and
// joins it. The thread ends at its next wait or Sleep (or at once when it is waiting or sleeping
// already) by unwinding its stack, so its destructors run; code running on these threads must
// therefore not swallow exceptions with catch (...).
#include "platform/win32/Handles.h"

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

#define CREATE_SUSPENDED 0x00000004

// Mapped to the thread's nice value: idle to kIdleNice, normal 0. Not the kernel's lowest (19):
// on a loaded machine a thread there waits most of a second for each turn, and a process ends
// only when every thread of it has had one. Nothing can raise a thread back without privileges.
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_NORMAL 0

constexpr int kIdleNice = 12;

HANDLE CreateThread(void* securityAttributes, size_t stackSize, LPTHREAD_START_ROUTINE routine, LPVOID parameter,
                    DWORD flags, DWORD* threadId);
// Returns the suspend count before the call: 1 for a thread created suspended, else 0.
DWORD ResumeThread(HANDLE thread);
// The calling thread, whoever made it (a std::thread too); valid only on that thread.
HANDLE GetCurrentThread();
BOOL SetThreadPriority(HANDLE thread, int priority);
// Returns once the thread has ended; called on the thread itself, it ends the thread at once.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
