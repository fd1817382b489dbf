#include "core/ArchiveName.h"

#include "core/StringUtil.h"

namespace {
bool isSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

std::string NormalizeMemberName(const char* name, char separator) {
  if (name[0] == '.' && isSeparator(name[1])) name += 2;
  std::string result = ToLower(name);
  if (separator)
    for (char& c : result)
      if (isSeparator(c)) c = separator;
  return result;
}

bool IsSafeMemberName(const std::string& name) {
  if (name.empty() || isSeparator(name[0])) return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}
