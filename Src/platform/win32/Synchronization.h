#pragma once
// Critical sections and semaphores. Semaphores are waited on with WaitForSingleObject and closed
// with CloseHandle (platform/win32/Handles.h).
#include <mutex>

#include "platform/win32/Handles.h"

// Re-entrant, as on the platform: the owning thread may enter again and leaves as often.
struct CRITICAL_SECTION {
  alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

// Semaphores are never shared between processes: `name` is ignored.
HANDLE CreateSemaphore(void* securityAttributes, LONG initialCount, LONG maximumCount, LPCSTR name);
// Fails with ERROR_TOO_MANY_POSTS, leaving the count, when it would pass the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);
