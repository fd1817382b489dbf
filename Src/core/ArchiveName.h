#pragma once
// Member names of the data archives.
#include <string>

// Without a leading ".\" or "./", lower-cased; with every '\' and '/' turned into separator, or
// left as they are when separator is 0.
std::string NormalizeMemberName(const char* name, char separator);

// A name that stays inside the working directory: not empty, not absolute (no leading separator
// or drive letter) and with no ".." component. Archives are outside input: other names are
// never served.
bool IsSafeMemberName(const std::string& name);
