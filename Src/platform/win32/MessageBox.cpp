#include "platform/win32/MessageBox.h"

#include <cstdio>

int MessageBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
  return IDOK;
}

void OutputDebugString(LPCSTR text) {
  if (text) std::fputs(text, stderr);
}
