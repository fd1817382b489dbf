#pragma once
// The mouse cursor: its image (the system arrow or one from a ".cur" file), the show counter,
// and its position in screen coordinates.
#include "platform/win32/WinTypes.h"

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IMAGE_CURSOR 2
#define LR_LOADFROMFILE 0x00000010

// Only the system arrow: a null instance and IDC_ARROW. Anything else answers null.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Only cursors from files: IMAGE_CURSOR with LR_LOADFROMFILE, `name` a Windows-style path; the
// image is scaled to width x height (0 x 0 keeps its size). Null when the file is missing or bad.
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);
BOOL DestroyCursor(HCURSOR cursor);

// Returns the previous cursor. A null cursor shows none.
HCURSOR SetCursor(HCURSOR cursor);
// The cursor shows while the counter is at least 0; returns the new counter.
int ShowCursor(BOOL show);

BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
