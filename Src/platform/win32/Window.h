#pragma once
// Window classes and windows over SDL2 windows. A window's client area is its SDL window; the
// frame around it is the desktop's, and the sizes below count a nominal frame of our own so that
// AdjustWindowRect and CreateWindow agree: asking for the outer size of a client area gives
// exactly that client area. Windows sends WM_GETMINMAXINFO, WM_SIZE and WM_ACTIVATEAPP while it
// creates and shows a window; so does this, with or without a screen. Main thread only.
#include "platform/win32/WinTypes.h"

struct SDL_Window;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;  // set in the client area by DefWindowProc's WM_SETCURSOR
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L

#define CW_USEDEFAULT ((int)0x80000000)
#define GWL_STYLE (-16)
#define WHITE_BRUSH 0

// Class names compare without regard to case; a second registration of a name fails with
// ERROR_CLASS_ALREADY_EXISTS and leaves the first in place.
ATOM RegisterClass(const WNDCLASS* windowClass);

// A top-level window (parent and menu are not supported). The SDL window is made with
// SDL_WINDOW_OPENGL so that a GL context can be made on it; where the video driver has no GL it
// is made without, and without a video driver the window has no SDL window at all.
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Our windows have no menu bar, so `hasMenu` adds nothing.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// Outer position and size; a changed client size sends WM_SIZE before it returns.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Only GWL_STYLE: the caption and frame bits switch the SDL window's border and resizing.
LONG SetWindowLong(HWND window, int index, LONG value);
LONG GetWindowLong(HWND window, int index);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);

// The window that has the keyboard while the program is active, else null.
HWND GetActiveWindow();

// There are no icon resources: every load answers null, and windows keep the desktop's icon.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// Brushes are never painted with (the device draws everything); this answers a token.
HGDIOBJ GetStockObject(int object);

// For the Direct3D stand-in only: the SDL window behind a window, null when it has none.
SDL_Window* GetSDLWindow(HWND window);
