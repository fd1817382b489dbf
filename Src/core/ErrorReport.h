#pragma once
// Error reports for code that carries on after a failed renderer call, and lines for the
// debugger output.
#include <cstdint>

// Logs the report: the code and its name, the source file and line, the date and time the
// source was compiled, and the last platform error when one is set. Null or negative parts read
// "[Unknown]". Writes nothing without a scene, whose console is the log; never fails.
void ReportError(uint32_t code, const char* file, int line, const char* date, const char* time);

// The platform's text for the calling thread's last error code, or "No Error".
const char* GetLastErrorText();

// printf-style to the debugger output, cut at 2047 characters.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
