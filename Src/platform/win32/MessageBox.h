#pragma once
// Message boxes and the debugger output. A message box never blocks a run without a player: its
// text always goes to stderr, and it answers with its default button at once.
#include "platform/win32/WinTypes.h"

#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L

#define IDOK 1

// Logs "caption: text" to stderr and returns IDOK.
int MessageBox(HWND window, LPCSTR text, LPCSTR caption, UINT type);

// The text as it is, to stderr; callers end their lines themselves.
void OutputDebugString(LPCSTR text);
