#pragma once
// Word wrap for scripts that lay text out in lines of a fixed character width.
#include <cstdint>
#include <string>

struct WrappedLine {
  std::string text;  // keeps the space after its last word, unless a "|" ended it
  int32_t count = 0;
};

// Lines of at most maxWidth / charWidth characters, words separated by spaces, tabs and line
// feeds; a word ending in "|" ends its line, and the "|" is dropped. The text of line `line`
// (from 0; empty past the last) and the number of lines. A word wider than a line stands alone.
WrappedLine WrapText(const std::string& text, int32_t line, int32_t charWidth, int32_t maxWidth);
