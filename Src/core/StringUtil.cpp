#include "core/StringUtil.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace {
constexpr size_t kCommandChars = 254;

// The last position before the final character holding one of `characters`, or npos.
size_t lastBeforeEnd(const std::string& text, const char* characters) {
  if (text.size() < 2) return std::string::npos;
  return text.find_last_of(characters, text.size() - 2);
}
}  // namespace

std::string ToLower(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

std::string StripExtension(const std::string& path) {
  size_t dot = lastBeforeEnd(path, ".");
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string GetFileTitle(const std::string& path) {
  std::string stripped = StripExtension(path);
  size_t separator = lastBeforeEnd(stripped, "\\/");
  return separator == std::string::npos ? stripped : stripped.substr(separator + 1);
}

std::string GetBaseFileName(const std::string& path) {
  size_t separator = path.find_last_of("\\/");
  std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::vector<std::string> CommandWords(const char* line, size_t maxWords, size_t width) {
  std::istringstream stream(std::string(line, std::find(line, line + kCommandChars, '\0')));
  std::vector<std::string> words;
  std::string word;
  while (words.size() < maxWords && stream >> std::setw(static_cast<int>(width)) >> word) words.push_back(word);
  return words;
}
