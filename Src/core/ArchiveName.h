#pragma once
// Member names of the data archives.
#include <string>

// Without a leading ".\" or "./", lower-cased; with every '\' and '/' turned into separator, or
// left as they are when separator is 0.
std::string NormalizeMemberName(const char* name, char separator);
