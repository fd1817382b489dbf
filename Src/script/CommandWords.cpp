/*
 * Scans a word table in order, so the first of duplicate entries wins.
 */
#include "script/CommandWords.h"

#include "platform/crt/CrtString.h"

int FindCommandWord(const char* word, std::span<const CommandWord> words) {
  for (const CommandWord& entry : words) {
    if (crt::stricmp(word, entry.text) == 0) return entry.code;
  }
  return -1;
}
