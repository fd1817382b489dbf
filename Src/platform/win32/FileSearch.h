#pragma once
// Searching a folder for files by a pattern with the wildcards * and ?, compared without regard
// to case as on the platform; "*.*" matches every name. The folder part of the pattern is a
// Windows-style path. Names come in the order of the platform's own disks: sorted, ignoring case,
// and in the ANSI code page. Only names that open the same file again are given (see
// ShowDiskName in PathResolver.h): a file whose name the code page cannot show is not found.
#include "platform/win32/WinTypes.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct WIN32_FIND_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};

// Whether a name matches a pattern of the search's wildcards, without regard to case.
bool MatchesFilePattern(const char* name, const char* pattern);

// INVALID_HANDLE_VALUE with ERROR_PATH_NOT_FOUND for a missing folder, ERROR_FILE_NOT_FOUND when
// nothing matches.
HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* found);
// FALSE with ERROR_NO_MORE_FILES after the last match.
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATA* found);
BOOL FindClose(HANDLE search);
