/*
 * Gathers words greedily into one line buffer, counting each line as it closes but keeping only
 * the requested one's text.
 */
#include "script/WordWrap.h"

#include <vector>

namespace {

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = text.find_first_not_of(" \t\n", at)) != std::string::npos) {
    size_t end = text.find_first_of(" \t\n", at);
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

bool endsWithBreak(const std::string& line) { return line.size() >= 2 && line.compare(line.size() - 2, 2, "| ") == 0; }

}  // namespace

WrappedLine WrapText(const std::string& text, int32_t line, int32_t charWidth, int32_t maxWidth) {
  WrappedLine result;
  std::vector<std::string> words = splitWords(text);
  std::string current;
  auto close = [&] {
    // An overlong first word or a lone "|" closes an empty buffer, which counts as no line.
    if (!current.empty()) {
      if (result.count == line) result.text = current;
      ++result.count;
    }
    current.clear();
  };
  // One pass beyond the last word closes the final line.
  for (size_t i = 0; i <= words.size(); ++i) {
    bool last = i == words.size();
    if (endsWithBreak(current)) {
      current.resize(current.size() - 2);
      // The buffer's trailing space counts, the new word's does not: "ab " and "cde" at width 10
      // take 60, which still fits 60.
      close();
    } else if (last || static_cast<int64_t>(current.size() + words[i].size()) * charWidth > maxWidth) {
      close();
    }
    if (!last) current += words[i] + ' ';
  }
  return result;
}
