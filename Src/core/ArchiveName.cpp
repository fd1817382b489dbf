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
