#pragma once
// The movetext of a PGN game read as its main line: comments ({...} and ; to the end of the
// line), numeric annotations ($n), variations ((...), nested), move numbers and the suffixes
// ! and ? are skipped as PGN defines them. What remains are moves, the result and anything
// the format does not know.
#include <cstdio>
#include <string>

class CPgnMovetext {
 public:
  explicit CPgnMovetext(FILE* file) : m_file(file) {}

  // The next main-line token; false at the end of the file.
  bool Next(std::string& token);

 private:
  int Get();
  void SkipComment();
  void SkipRestOfLine();
  // The symbol that starts with c, without its ! and ? suffixes.
  std::string ReadSymbol(int c);

  FILE* m_file;
  int m_variationDepth = 0;
};

// "1-0", "0-1", "1/2-1/2" or "*": the end of the game's moves.
bool IsGameResult(const std::string& token);
