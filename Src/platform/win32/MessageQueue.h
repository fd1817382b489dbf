#pragma once
// The message queue of the thread that owns the windows: posted messages, then input from the
// SDL event queue turned into WM_ messages with Windows virtual-key codes, then WM_QUIT once
// PostQuitMessage was called, then WM_PAINT once for each window uncovered or activated since
// its last (nothing paints through BeginPaint: taking the message validates the window). Sent
// messages (SendMessage, and what the system sends while translating input: WM_NCHITTEST,
// WM_SETCURSOR, WM_SYSCOMMAND, WM_ACTIVATEAPP, WM_SIZE) call the window procedure at once. Alt, F10 and keys pressed with the left Alt arrive as WM_SYSKEYDOWN /
// WM_SYSKEYUP, never as WM_KEYDOWN. Messages of a destroyed window are dropped. Main thread only.
#include "platform/win32/WinTypes.h"

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

#define WM_NULL 0x0000
#define WM_SIZE 0x0005
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_GETMINMAXINFO 0x0024
#define WM_NCHITTEST 0x0084
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_POWERBROADCAST 0x0218
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_USER 0x0400

// WM_SIZE wParam
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4

// WM_SYSCOMMAND wParam (the low four bits are the system's own: compare wParam & 0xFFF0)
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_MONITORPOWER 0xF170

// WM_POWERBROADCAST wParam
#define PBT_APMQUERYSUSPEND 0x0000
#define PBT_APMRESUMESUSPEND 0x0007

// WM_NCHITTEST results
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2

// Mouse message wParam: buttons and modifier keys held
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(w) ((short)HIWORD(w))

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// `window` null takes messages of every window and of none; otherwise that window's only.
// `first` and `last` bound the message numbers, 0 and 0 taking all.
BOOL PeekMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// Waits for a message. Returns 0 for WM_QUIT, -1 for a bad window filter, else non-zero.
BOOL GetMessage(MSG* message, HWND window, UINT first, UINT last);
// Posts WM_CHAR for the keys that type a control character (Backspace 8, Tab 9, Enter 13,
// Escape 27); printable characters come from the text input as WM_CHAR in Windows-1252 anyway.
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessage(const MSG* message);
void PostQuitMessage(int exitCode);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
