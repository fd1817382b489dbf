#pragma once
// The languages the game ships, as the parameters of a test: each shown and named by its file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "frontend/CTarvaneOptions.h"

inline void PrintTo(const LanguageChoice& language, std::ostream* out) { *out << language.file; }

// "Language\French.txt" names its tests French.
inline std::string LanguageTestName(const ::testing::TestParamInfo<LanguageChoice>& info) {
  const std::string file = info.param.file;
  const size_t start = file.find('\\') + 1;
  return file.substr(start, file.rfind('.') - start);
}
