/*
 * Cuts up paths and command lines, returning new strings and leaving the inputs alone.
 * StripExtension and GetFileTitle share lastBeforeEnd, which ignores a match on the final
 * character, while GetBaseFileName searches the whole path. CommandWords builds on Words and adds
 * limits on line length, word count and word width.
 */
#include "core/StringUtil.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr size_t kCommandChars = 254;

// The last position before the final character holding one of `characters`, or npos.
size_t lastBeforeEnd(const std::string& text, const char* characters) {
  // With fewer than two characters, size() - 2 would wrap to a huge position and the final
  // character would be searched too.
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
  // The extension goes first, so "dir.x/file" becomes "dir"; GetBaseFileName gives "file" for it.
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

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  // isspace is undefined for negative values, which a plain char above 127 can be.
  auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (at < text.size()) {
    while (at < text.size() && isSpace(text[at])) ++at;
    size_t start = at;
    while (at < text.size() && !isSpace(text[at])) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

std::vector<std::string> CommandWords(const char* line, size_t maxWords, size_t width) {
  std::vector<std::string> words;
  // The line must end in a null or have at least 254 readable characters.
  for (const std::string& word : Words(std::string(line, std::find(line, line + kCommandChars, '\0')))) {
    const size_t piece = width > 0 ? width : word.size();
    // With width 3, "abcdefgh" becomes "abc", "def" and "gh", each counting towards maxWords.
    for (size_t at = 0; at < word.size() && words.size() < maxWords; at += piece)
      words.push_back(word.substr(at, piece));
  }
  return words;
}
