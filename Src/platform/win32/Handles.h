#pragma once
// Waiting on and closing kernel objects: threads and semaphores.
#include "platform/win32/WinTypes.h"

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFF

// A thread is signalled once it has ended; a semaphore while its count is above 0, and a
// successful wait takes one from the count. A timeout of 0 only tests.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// The object lives on while a thread still runs or waits on it.
BOOL CloseHandle(HANDLE object);
