#pragma once
// Renaming and deleting files by Windows-style paths in the ANSI code page.
#include "platform/win32/WinTypes.h"

#define MOVEFILE_REPLACE_EXISTING 0x00000001

// Without MOVEFILE_REPLACE_EXISTING a file at `newName` makes it fail with ERROR_ALREADY_EXISTS;
// with it the file is replaced in one step, so a reader sees the old file or the new one.
BOOL MoveFileEx(LPCSTR existingName, LPCSTR newName, DWORD flags);
// FALSE with ERROR_FILE_NOT_FOUND when there is no such file.
BOOL DeleteFile(LPCSTR name);
