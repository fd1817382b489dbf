#pragma once
// Folders and the working directory. Paths are Windows-style, in the ANSI code page, relative
// ones taken from the working directory.
#include "platform/win32/WinTypes.h"

// FALSE with ERROR_ALREADY_EXISTS when the folder (in any letter case) is there already, and
// ERROR_PATH_NOT_FOUND when its parent is missing.
BOOL CreateDirectory(LPCSTR path, void* securityAttributes);
// The characters written without the NUL, or, when the buffer is too small, the size it needs.
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
// The absolute path of `path` with '/' separators; `filePart` (when given) points at its last
// component in `buffer`. Returns as GetCurrentDirectory does.
DWORD GetFullPathName(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart);
