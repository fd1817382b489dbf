/*
 * Keeps one tally for each kind refused in the session; EndSession reports and clears them.
 */
#include "frontend/RefusedLines.h"

#include <algorithm>

#include "core/CConsole.h"

std::string QuotedText(const std::string& text) {
  std::string quoted;
  for (const char c : text) {
    // Without the cast, bytes above 127 would be negative where char is signed, and be dropped as
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    if (quoted.size() == kQuotedChars) return quoted + "...";
    quoted += c;
  }
  return quoted;
}

void RefusedLines::Refuse(CConsole* console, const RefusalKind& kind, const std::string& text) {
  // Kinds are matched by address, so callers must pass the same RefusalKind object, alive until
  // EndSession.
  auto tally = std::find_if(m_tallies.begin(), m_tallies.end(), [&](const Tally& t) { return t.kind == &kind; });
  if (tally != m_tallies.end()) {
    ++tally->more;
    return;
  }
  // Starts at 0 because this one is told now: three refusals end as "2 more".
  m_tallies.push_back({&kind, 0});
  if (text.empty())
    LogMessage(console, "%s; more of them are counted", kind.first);
  else
    LogMessage(console, "%s: \"%s\"; more of them are counted", kind.first, QuotedText(text).c_str());
}

void RefusedLines::EndSession(CConsole* console) {
  for (const Tally& tally : m_tallies)
    if (tally.more)
      LogMessage(console, "%llu more %s in this session", static_cast<unsigned long long>(tally.more), tally.kind->more);
  m_tallies.clear();
}
