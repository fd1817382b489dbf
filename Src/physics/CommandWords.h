#pragma once
// The text lines that cars and characters answer: up to six blank-separated words of bounded
// width from the first 254 characters, numbers read as the C library reads them (0 when not one).
#include <cstdio>
#include <cstdlib>

#include "platform/crt/CrtString.h"

namespace commandwords {

constexpr int kMaxWords = 6;
constexpr int kWordWidth = 47;  // characters a word keeps; longer words are cut there
using Words = char[kMaxWords][kWordWidth + 1];

// The number of words read.
inline int Split(const char* line, Words& words) {
  char bounded[255] = {};
  std::snprintf(bounded, sizeof bounded, "%s", line);
  return std::sscanf(bounded, "%47s %47s %47s %47s %47s %47s", words[0], words[1], words[2], words[3], words[4],
                     words[5]);
}

inline float Number(const char* word) { return static_cast<float>(std::atof(word)); }

inline bool Is(const char* word, const char* name) { return crt::stricmp(word, name) == 0; }

}  // namespace commandwords
