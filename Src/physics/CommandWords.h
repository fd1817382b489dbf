#pragma once
// The text lines that cars and characters answer: up to six blank-separated words of bounded
// width from the first 254 characters, numbers read as the C library reads them (0 when not one).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/CConsole.h"
#include "core/StringUtil.h"
#include "platform/crt/CrtString.h"
#include "script/EngineCall.h"

namespace commandwords {

constexpr int kMaxWords = 6;
constexpr int kWordWidth = 47;  // characters a word keeps; longer words are cut there
using Words = char[kMaxWords][kWordWidth + 1];

// The number of words read.
inline int Split(const char* line, Words& words) {
  const std::vector<std::string> found = CommandWords(line, kMaxWords, kWordWidth);
  for (size_t i = 0; i < found.size(); ++i) std::snprintf(words[i], sizeof words[i], "%s", found[i].c_str());
  return static_cast<int>(found.size());
}

inline float Number(const char* word) { return static_cast<float>(std::atof(word)); }
// Whole numbers saturate as the script functions' do.
inline int32_t Whole(const char* word) { return TruncateToInt32(std::atof(word)); }

inline bool Is(const char* word, const char* name) { return crt::stricmp(word, name) == 0; }

// Neither NaN, nor an infinity, nor past the float range.
inline bool FitsFloat(double value) { return std::fabs(value) <= FLT_MAX; }

// The words whose numbers the solver cannot take at every size a float holds, with how far they
// may reach either side of 0. From about 1e17 on, for both, ODE's rotations turn NaN and it
// aborts the game.
struct NumberReach {
  const char* word;
  double reach;
};
inline constexpr NumberReach kNumberReaches[] = {
    {"spawn", 1e7},          // a place, and its heading and fade: far wider than any level
    {"movementscale", 1e3},  // times every push; 1 walks as the model was made to
};

// How far the numbers of the command word may reach.
inline double Reach(const char* command) {
  for (const NumberReach& entry : kNumberReaches) {
    if (Is(command, entry.word)) return entry.reach;
  }
  return FLT_MAX;
}

// A word the C library reads as a number that is NaN or past the reach. A word that is no number
// reads as 0 and is usable.
inline bool IsUnusableNumber(const char* word, double reach) {
  char* end = nullptr;
  const double value = std::strtod(word, &end);
  return end != word && !(std::fabs(value) <= reach);
}

inline const char* Text(const char* word) { return word; }
inline const char* Text(const std::string& word) { return word.c_str(); }

// Logs that the command does nothing for its number; true.
inline bool Refuse(CConsole* console, const char* word, const char* number) {
  LogMessage(console, "Warning: command '%s' refused, '%s' is no usable number", word, number);
  return true;
}

// A command whose number words, from `first` on, hold one that is unusable does nothing: ODE and
// the integer conversions take no NaN or infinity, and ODE no value past its word's reach. Logs
// the refusal; true when refused.
template <typename WordList>
bool RefuseUnusableNumbers(CConsole* console, const WordList& words, int count, int first) {
  const double reach = Reach(Text(words[0]));
  for (int i = first; i < count; ++i) {
    if (IsUnusableNumber(Text(words[i]), reach)) return Refuse(console, Text(words[0]), Text(words[i]));
  }
  return false;
}

}  // namespace commandwords
