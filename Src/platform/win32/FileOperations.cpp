#include "platform/win32/FileOperations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/PathResolver.h"
#include "platform/win32/LastError.h"

namespace {
BOOL Failed() {
  SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));
  return FALSE;
}
}  // namespace

BOOL MoveFileEx(LPCSTR existingName, LPCSTR newName, DWORD flags) {
  if (!existingName || !newName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string from = ResolvePath(existingName), to = ResolvePath(newName);
  struct stat info {};
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(to.c_str(), &info) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  return std::rename(from.c_str(), to.c_str()) == 0 ? TRUE : Failed();
}

BOOL DeleteFile(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return unlink(ResolvePath(name).c_str()) == 0 ? TRUE : Failed();
}
