#include "platform/win32/Directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/PathResolver.h"
#include "platform/win32/LastError.h"

namespace {

DWORD copyOut(const std::string& text, DWORD size, LPSTR buffer) {
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

bool workingDirectory(std::string& path) {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  path = buffer;
  return true;
}

}  // namespace

BOOL CreateDirectory(LPCSTR path, void*) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (mkdir(ResolvePath(path).c_str(), 0777) == 0) return TRUE;
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  return FALSE;
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) {
  std::string path;
  return workingDirectory(path) ? copyOut(DiskNameToAnsi(path), size, buffer) : 0;
}

DWORD GetFullPathName(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart) {
  std::string full, directory;
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (path[0] == '/' || path[0] == '\\')
    full = NormalizePath(path);
  else if (workingDirectory(directory))
    full = NormalizePath(DiskNameToAnsi(directory) + "/" + path);
  else
    return 0;
  DWORD result = copyOut(full, size, buffer);
  if (filePart && result < size) *filePart = buffer + full.rfind('/') + 1;
  return result;
}
