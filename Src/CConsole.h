#pragma once
// The engine's log and developer console. Every subsystem writes to it through LogMessage.
#include <deque>
#include <string>

class qorScene;

class CConsole {
 public:
  CConsole();

  // Front is the edit line; behind it the log lines, newest first.
  const std::deque<std::string>& GetLines() const { return m_lines; }
  float GetTimeout() const { return m_timeout; }

  // Adds already formatted text to the log, one line per line break.
  void AddText(const char* text);

  // Runs one console line; a line from code is echoed into the log unless it begins with "@".
  void Execute(const char* line, bool fromCode, qorScene* scene);

 private:
  void RaiseTimeout();

  std::deque<std::string> m_lines;
  float m_timeout = 0.0f;

  friend void LogMessage(CConsole* console, const char* format, ...);
};

// printf-style line into the console's log. Text the engine did not write itself is passed as
// the argument of "%s", never as the format. Before a console exists (no scene yet) the line
// goes to the debugger output.
void LogMessage(CConsole* console, const char* format, ...) __attribute__((format(printf, 2, 3)));
