/*
 * Cuts a name down to its base: "a/b.dds" gives "b", and "a/b.c/d" also gives "b".
 */
#include "core/StripPathAndExtension.h"

std::string StripPathAndExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name;
  size_t separator = name.find_last_of("\\/", dot);
  size_t start = separator == std::string::npos ? 0 : separator + 1;
  return name.substr(start, dot - start);
}
