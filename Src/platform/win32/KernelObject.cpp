#include "platform/win32/KernelObject.h"

#include <mutex>
#include <unordered_map>

#include "platform/win32/LastError.h"

namespace {

std::mutex tableLock;
std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> table;

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  HANDLE handle = object.get();
  std::lock_guard<std::mutex> guard(tableLock);
  table[handle] = std::move(object);
  return handle;
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
  std::lock_guard<std::mutex> guard(tableLock);
  auto found = table.find(handle);
  return found == table.end() ? nullptr : found->second;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  std::shared_ptr<KernelObject> object = FindHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  NoteWaitingOn(object);
  KernelObject::WaitResult result = object->Wait(milliseconds, CurrentStopFlag());
  NoteWaitingOn(nullptr);
  ExitIfTerminated();
  return result == KernelObject::WaitResult::Signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;  // released after the lock, as it may end a thread
  std::lock_guard<std::mutex> guard(tableLock);
  auto found = table.find(handle);
  if (found == table.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object = std::move(found->second);
  table.erase(found);
  return TRUE;
}
