/*
 * Judges a path first by its text and then by where it leads on disk. GameWritePath needs both
 * steps, as the text alone cannot show a symbolic link.
 */
#include "core/GamePath.h"

#include "platform/PathResolver.h"

namespace {
bool isSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

bool IsInsideGameFolders(const std::string& path) {
  if (path.empty() || isSeparator(path[0])) return false;
  if (path.size() >= 2 && path[1] == ':') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    // Compares the whole component: "a/../b" is refused, while "a..b" passes.
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string GameWritePath(const std::string& path) {
  if (!IsInsideGameFolders(path)) return {};
  std::string disk = ResolvePath(path);
  return LiesInsideWorkingDirectory(disk) ? disk : std::string();
}
