#pragma once
// fopen of the Windows C runtime: Windows-style paths and text mode. A file opened for reading
// without "b" reads "\r\n" as "\n", as the engine's text parsers expect; writes are left as
// they are (Linux line ends). A folder is not a file: opening one fails, as on Windows.
#include <cstdio>

namespace crt {

FILE* fopen(const char* windowsPath, const char* mode);
int remove(const char* windowsPath);

}  // namespace crt
