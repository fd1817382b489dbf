/*
 * Turns an error code into a run of log lines on the scene's console, and formats free text for
 * the debugger output. ReportError takes the platform's own message from GetLastErrorText, which
 * keeps it in a buffer per thread: the pointer holds good until the same thread asks again.
 */
#include "core/ErrorReport.h"

#include <cstdarg>
#include <cstdio>

#include "core/CConsole.h"
#include "core/DXErrorTable.h"
#include "platform/win32/LastError.h"
#include "platform/win32/MessageBox.h"
#include "core/qorScene.h"

namespace {
const char* orUnknown(const char* text) { return text ? text : "[Unknown]"; }
}  // namespace

void ReportError(uint32_t code, const char* file, int line, const char* date, const char* time) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  CConsole* console = scene->GetConsole();
  // Taken first: logging must not be what the extended line reports.
  const char* extended = GetLastError() != 0 ? GetLastErrorText() : nullptr;
  LogMessage(console, "Error code [0x%08X] is: %s", code, DescribeDXError(code));
  LogMessage(console, "Source file name .........: %s", orUnknown(file));
  // Zero still prints as a number; a negative line marks an unknown place.
  if (line >= 0)
    LogMessage(console, "Source line number .......: %d", line);
  else
    LogMessage(console, "Source line number .......: [Unknown]");
  LogMessage(console, "Source compiled at date ..: %s", orUnknown(date));
  LogMessage(console, "Source compiled at time ..: %s", orUnknown(time));
  // Null when the last error was 0 on entry, and then the report ends without this line.
  if (extended) LogMessage(console, "Extended error information: %s", extended);
}

const char* GetLastErrorText() {
  // Per thread, like the last error code it describes.
  thread_local char text[512];
  // System messages can hold inserts such as %1. No arguments are passed for them, so they must
  // stay as plain text.
  if (FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                    MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr) == 0)
    return "No Error";
  return text;
}

void DebugTrace(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  // Cuts longer text to fit and still ends it with a null.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  OutputDebugString(buffer);
}
