#include "chess/PgnMovetext.h"

#include <cctype>

namespace {

bool isSymbolCharacter(int c) {
  return c != EOF && (std::isalnum(c) || c == '_' || c == '+' || c == '#' || c == '=' || c == ':' || c == '-' ||
                      c == '/');
}

bool isAllDigits(const std::string& text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return !text.empty();
}

}  // namespace

int CPgnMovetext::Get() { return std::fgetc(m_file); }

void CPgnMovetext::SkipComment() {
  for (int c = Get(); c != EOF && c != '}'; c = Get()) {
  }
}

void CPgnMovetext::SkipRestOfLine() {
  for (int c = Get(); c != EOF && c != '\n'; c = Get()) {
  }
}

std::string CPgnMovetext::ReadSymbol(int c) {
  std::string symbol;
  for (; isSymbolCharacter(c); c = Get()) symbol += static_cast<char>(c);
  while (c == '!' || c == '?') c = Get();
  if (c != EOF) std::ungetc(c, m_file);
  return symbol;
}

bool CPgnMovetext::Next(std::string& token) {
  for (int c = Get(); c != EOF; c = Get()) {
    if (std::isspace(c) || c == '.') continue;
    if (c == '{') {
      SkipComment();
    } else if (c == ';') {
      SkipRestOfLine();
    } else if (c == '(') {
      ++m_variationDepth;
    } else if (c == ')' && m_variationDepth > 0) {
      --m_variationDepth;
    } else if (c == '$' || isSymbolCharacter(c)) {
      token = ReadSymbol(c == '$' ? Get() : c);
      const bool annotation = c == '$' && isAllDigits(token);
      // A move number and the full stops after it; an annotation; a variation's own moves.
      if (annotation || isAllDigits(token) || m_variationDepth > 0) continue;
      if (c == '$') token.insert(0, 1, '$');
      return true;
    } else if (m_variationDepth == 0) {
      token.assign(1, static_cast<char>(c));
      return true;
    }
  }
  return false;
}

bool IsGameResult(const std::string& token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}
