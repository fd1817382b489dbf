#pragma once
// What the other machine sent that the game refused, told in the console once a session: the
// first of each kind as one short line, the rest counted and their number told as the session
// ends. The console keeps its lines for the whole run, so a peer's text never goes in whole.
#include <cstdint>
#include <string>
#include <vector>

class CConsole;

struct RefusalKind {
  const char* first;  // "A clock line from the network was refused"
  const char* more;   // "clock lines from the network were refused", after their count
};

class RefusedLines {
 public:
  // The text is the peer's own words, or empty when there are none to show.
  void Refuse(CConsole* console, const RefusalKind& kind, const std::string& text);
  // Tells how many more of each kind were refused, and counts afresh.
  void EndSession(CConsole* console);

 private:
  struct Tally {
    const RefusalKind* kind;
    uint64_t more;
  };
  std::vector<Tally> m_tallies;
};

// A peer's text as the console may take it: without control characters, which would start new
// lines, and cut after its first kQuotedChars.
constexpr size_t kQuotedChars = 40;
std::string QuotedText(const std::string& text);
