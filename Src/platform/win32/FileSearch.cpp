#include "platform/win32/FileSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/PathResolver.h"
#include "platform/crt/CrtString.h"
#include "platform/win32/LastError.h"

namespace {

struct Search {
  std::vector<WIN32_FIND_DATA> matches;
  size_t next = 0;
};

std::mutex searchLock;
std::unordered_set<Search*> searches;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool MatchesFilePattern(const char* name, const char* pattern) {
  const char* starName = nullptr;
  const char* starPattern = nullptr;
  while (*name) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern == '?' || lower(*pattern) == lower(*name)) {
      ++pattern;
      ++name;
    } else if (starPattern) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

namespace {

// 100-nanosecond intervals since 1601, the platform's file time.
FILETIME fileTimeOf(const timespec& time) {
  uint64_t ticks = (static_cast<uint64_t>(time.tv_sec) + 11644473600ull) * 10000000ull + time.tv_nsec / 100;
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// `name` is the one on disk, `shown` the code page's.
bool describe(const std::string& folder, const std::string& name, const std::string& shown, WIN32_FIND_DATA& data) {
  struct stat info {};
  if (shown.size() >= MAX_PATH || stat((folder + "/" + name).c_str(), &info) != 0) return false;
  data = {};
  if (S_ISDIR(info.st_mode)) data.dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(info.st_mode & S_IWUSR)) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  if (!data.dwFileAttributes) data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  data.ftCreationTime = fileTimeOf(info.st_ctim);
  data.ftLastAccessTime = fileTimeOf(info.st_atim);
  data.ftLastWriteTime = fileTimeOf(info.st_mtim);
  uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  std::memcpy(data.cFileName, shown.c_str(), shown.size() + 1);
  return true;
}

// False when the folder cannot be read.
bool collect(const std::string& folder, const std::string& pattern, std::vector<WIN32_FIND_DATA>& matches) {
  DIR* directory = opendir(folder.c_str());
  if (!directory) return false;
  bool everything = pattern == "*.*";
  while (dirent* entry = readdir(directory)) {
    std::string shown = entry->d_name;
    if (shown != "." && shown != ".." && !ShowDiskName(folder, entry->d_name, shown)) continue;
    WIN32_FIND_DATA data;
    const bool matching = everything || MatchesFilePattern(shown.c_str(), pattern.c_str());
    if (matching && describe(folder, entry->d_name, shown, data)) matches.push_back(data);
  }
  closedir(directory);
  std::sort(matches.begin(), matches.end(), [](const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
    return crt::stricmp(a.cFileName, b.cFileName) < 0;
  });
  return true;
}

Search* findSearch(HANDLE handle) {
  std::lock_guard<std::mutex> guard(searchLock);
  auto found = searches.find(static_cast<Search*>(handle));
  return found == searches.end() ? nullptr : *found;
}

}  // namespace

HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* found) {
  if (!pattern || !found) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string text = pattern;
  size_t cut = text.find_last_of("/\\");
  std::string folder = cut == std::string::npos ? "." : ResolvePath(text.substr(0, cut + 1));
  auto* search = new Search;
  bool readable = collect(folder, text.substr(cut == std::string::npos ? 0 : cut + 1), search->matches);
  if (!readable || search->matches.empty()) {
    SetLastError(readable ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    delete search;
    return INVALID_HANDLE_VALUE;
  }
  *found = search->matches[search->next++];
  std::lock_guard<std::mutex> guard(searchLock);
  searches.insert(search);
  return search;
}

BOOL FindNextFile(HANDLE handle, WIN32_FIND_DATA* found) {
  Search* search = findSearch(handle);
  if (!search || !found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (search->next >= search->matches.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *found = search->matches[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  std::lock_guard<std::mutex> guard(searchLock);
  auto* search = static_cast<Search*>(handle);
  if (!searches.erase(search)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete search;
  return TRUE;
}
