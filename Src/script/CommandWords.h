#pragma once
// The command words of the keyword functions (windows, weather, water, sky): each names a code,
// and they compare without regard to case.
#include <span>

struct CommandWord {
  const char* text;
  int code;
};

// -1 for a word that is not in the table.
int FindCommandWord(const char* word, std::span<const CommandWord> words);
