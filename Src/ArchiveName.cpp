#include "ArchiveName.h"

#include <cctype>

namespace {
bool isSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

std::string NormalizeMemberName(const char* name, char separator) {
  if (name[0] == '.' && isSeparator(name[1])) name += 2;
  std::string result;
  for (const char* c = name; *c; ++c) {
    if (separator && isSeparator(*c))
      result += separator;
    else
      result += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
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
