#pragma once
// Message boxes and the debugger output. A message box never blocks a run without a player: its
// text always goes to stderr, and only a shown window on a real screen also gets a modal box.
#include "platform/win32/WinTypes.h"

#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L

#define IDOK 1

// Logs "caption: text" to stderr; shows the box over `window` (or the active window) when that is
// shown on a screen. There is only the OK button, so the answer is IDOK.
int MessageBox(HWND window, LPCSTR text, LPCSTR caption, UINT type);

// The text as it is, to stderr; callers end their lines themselves.
void OutputDebugString(LPCSTR text);
