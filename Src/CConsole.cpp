#include "CConsole.h"

#include <cstdarg>
#include <cstdio>

#include "platform/crt/CrtFile.h"

namespace {
// One formatting buffer for the whole process: LogMessage belongs to the main thread.
char logBuffer[8192];
}  // namespace

CConsole::CConsole() { crt::remove("log.txt"); }

void CConsole::RaiseTimeout() {
  m_timeout += 1.0f;
  if (m_timeout > 3.0f) m_timeout = 3.0f;
}

void CConsole::AddText(const char* text) {
  std::string editText;
  if (m_lines.empty()) {
    m_lines.emplace_front();
  } else {
    editText = m_lines.front();
    m_lines.front().clear();
  }
  bool lineJustEnded = true;
  for (const char* c = text; *c; ++c) {
    unsigned char ch = static_cast<unsigned char>(*c);
    if (ch == '\t') {
      m_lines.front() += "    ";
    } else if (ch == '\r' || ch == '\n') {
      m_lines.emplace_front();
      lineJustEnded = true;
    } else {
      if (ch >= 32 && ch <= 125) m_lines.front() += static_cast<char>(ch);
      lineJustEnded = false;
    }
  }
  if (*text && !lineJustEnded) m_lines.emplace_front();
  m_lines.front() = editText;
}

void CConsole::Execute(const char* line, bool fromCode, qorScene*) {
  if (!*line) return;
  if (fromCode && line[0] != '@') LogMessage(this, "%s", line);
}

void LogMessage(CConsole* console, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(logBuffer, sizeof logBuffer, format, args);
  va_end(args);
  if (!console) {
    fprintf(stderr, "%s\n", logBuffer);
    return;
  }
  console->RaiseTimeout();
  console->AddText(logBuffer);
}
