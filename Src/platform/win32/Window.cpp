#include "platform/win32/Window.h"

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/crt/CrtString.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Display.h"
#include "platform/win32/LastError.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/QueuedInput.h"
#include "platform/win32/SdlVideo.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/win32/WindowRecord.h"

namespace {

struct WindowClass {
  std::string name;
  WNDPROC procedure;
  HCURSOR cursor;
};

std::vector<WindowClass> classes;
std::vector<std::unique_ptr<HWND__>> windows;
HWND activeWindow = nullptr;

// The nominal frame: a sizing border of 4 pixels, or 1 for a fixed one, and a caption of 19.
struct Frame {
  int side;  // left, right and bottom
  int top;   // border and caption
};

Frame frameOf(DWORD style) {
  int border = (style & WS_THICKFRAME) ? 4 : (style & WS_CAPTION) ? 1 : 0;
  int caption = (style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
  return {border, border + caption};
}

RECT windowRectOf(HWND window) {
  Frame frame = frameOf(window->style);
  return {window->clientOrigin.x - frame.side, window->clientOrigin.y - frame.top,
          window->clientOrigin.x + window->clientSize.cx + frame.side,
          window->clientOrigin.y + window->clientSize.cy + frame.side};
}

bool contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

const WindowClass* findClass(LPCSTR name) {
  for (const WindowClass& windowClass : classes)
    if (crt::stricmp(windowClass.name.c_str(), name) == 0) return &windowClass;
  return nullptr;
}

bool checkWindow(HWND window) {
  if (IsLiveWindow(window)) return true;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return false;
}

Uint32 sdlFlagsOf(DWORD style) {
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  return flags;
}

// SDL unloads the GL library with the last GL window; a restart would then load it again and the
// device lose what it made with it. One load of our own keeps it for the whole run.
void keepGlLoaded() {
  static bool kept = false;
  if (!kept) kept = SDL_GL_LoadLibrary(nullptr) == 0;
}

void makeSdlWindow(HWND window, const char* title, bool defaultPosition) {
  if (!StartSdlVideo()) return;
  int x = defaultPosition ? SDL_WINDOWPOS_UNDEFINED : window->clientOrigin.x;
  int y = defaultPosition ? SDL_WINDOWPOS_UNDEFINED : window->clientOrigin.y;
  Uint32 flags = sdlFlagsOf(window->style);
  SDL_Window* sdl = SDL_CreateWindow(title, x, y, window->clientSize.cx, window->clientSize.cy, flags | SDL_WINDOW_OPENGL);
  if (sdl) {
    keepGlLoaded();
  } else {  // the dummy driver, for one, has no GL; the device then runs off-screen
    sdl = SDL_CreateWindow(title, x, y, window->clientSize.cx, window->clientSize.cy, flags);
  }
  if (!sdl) {
    std::fprintf(stderr, "win32: no SDL window (%s); the window goes on without one\n", SDL_GetError());
    return;
  }
  window->sdlWindow = sdl;
  window->sdlId = SDL_GetWindowID(sdl);
  SDL_GetWindowPosition(sdl, &window->clientOrigin.x, &window->clientOrigin.y);
}

void applyMinimumSize(HWND window) {
  Frame frame = frameOf(window->style);
  MINMAXINFO info{};
  info.ptMinTrackSize = {2 * frame.side + 112, frame.top + frame.side};
  info.ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN) + 2 * frame.side, GetSystemMetrics(SM_CYSCREEN) + frame.top + frame.side};
  SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (!window->sdlWindow) return;
  int width = info.ptMinTrackSize.x - 2 * frame.side, height = info.ptMinTrackSize.y - frame.top - frame.side;
  SDL_SetWindowMinimumSize(window->sdlWindow, width > 1 ? width : 1, height > 1 ? height : 1);
}

void sendSize(HWND window, WPARAM type) {
  LPARAM size = type == SIZE_MINIMIZED ? 0 : MAKELPARAM(window->clientSize.cx, window->clientSize.cy);
  SendMessage(window, WM_SIZE, type, size);
}

WPARAM sizeTypeOf(HWND window) {
  switch (window->placement) {
    case HWND__::Placement::Minimized: return SIZE_MINIMIZED;
    case HWND__::Placement::Maximized: return SIZE_MAXIMIZED;
    default: return SIZE_RESTORED;
  }
}

void changePlacement(HWND window, HWND__::Placement placement) {
  if (window->placement == placement) return;
  if (window->placement == HWND__::Placement::Normal) window->normalRect = windowRectOf(window);
  window->placement = placement;
  if (window->sdlWindow) {
    if (placement == HWND__::Placement::Minimized) SDL_MinimizeWindow(window->sdlWindow);
    if (placement == HWND__::Placement::Maximized) SDL_MaximizeWindow(window->sdlWindow);
    if (placement == HWND__::Placement::Normal) SDL_RestoreWindow(window->sdlWindow);
  }
  if (placement == HWND__::Placement::Minimized) {
    sendSize(window, SIZE_MINIMIZED);
    if (activeWindow == window) DeactivateProgram();
  } else {
    sendSize(window, sizeTypeOf(window));
  }
}

void setVisible(HWND window, bool visible) {
  if (window->visible == visible) return;
  window->visible = visible;
  if (window->sdlWindow) (visible ? SDL_ShowWindow : SDL_HideWindow)(window->sdlWindow);
}

}  // namespace

HWND FindWindowBySdlId(uint32_t id) {
  for (const auto& window : windows)
    if (window->alive && window->sdlWindow && window->sdlId == id) return window.get();
  return nullptr;
}

std::vector<HWND> LiveWindows() {
  std::vector<HWND> live;
  for (const auto& window : windows)
    if (window->alive) live.push_back(window.get());
  return live;
}

bool IsLiveWindow(HWND window) {
  for (const auto& known : windows)
    if (known.get() == window) return window->alive;
  return false;
}

void ActivateProgram(HWND window) {
  bool wasActive = activeWindow != nullptr;
  activeWindow = window;
  if (wasActive) return;
  for (HWND each : LiveWindows()) SendMessage(each, WM_ACTIVATEAPP, TRUE, 0);
  // Activation is sent, and a loop waiting in GetMessage only wakes for a message it takes: the
  // platform has one for it in the repaint of the window brought to the front.
  if (IsLiveWindow(window)) window->paintPending = true;
}

void DeactivateProgram() {
  if (!activeWindow) return;
  activeWindow = nullptr;
  for (HWND each : LiveWindows()) SendMessage(each, WM_ACTIVATEAPP, FALSE, 0);
}

void OnClientResized(HWND window, int width, int height) {
  if (window->clientSize.cx == width && window->clientSize.cy == height) return;
  // A size the player dragged to: the platform brackets it with its modal size loop.
  bool dragged = window->placement == HWND__::Placement::Normal;
  if (dragged) SendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
  window->clientSize = {width, height};
  if (window->placement != HWND__::Placement::Minimized) sendSize(window, sizeTypeOf(window));
  if (dragged) SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
}

void OnClientMoved(HWND window, int x, int y) {
  if (window->clientOrigin.x == x && window->clientOrigin.y == y) return;
  bool dragged = window->placement == HWND__::Placement::Normal;
  if (dragged) SendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
  window->clientOrigin = {x, y};
  if (dragged) SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
}

ATOM RegisterClass(const WNDCLASS* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (findClass(windowClass->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  classes.push_back({windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->hCursor});
  return static_cast<ATOM>(classes.size());
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND, HMENU,
                  HINSTANCE, LPVOID) {
  const WindowClass* windowClass = className ? findClass(className) : nullptr;
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  windows.push_back(std::make_unique<HWND__>());
  HWND window = windows.back().get();
  window->procedure = windowClass->procedure;
  window->classCursor = windowClass->cursor;
  window->style = style & ~WS_VISIBLE;
  Frame frame = frameOf(style);
  bool defaultSize = width == CW_USEDEFAULT;
  window->clientSize = {defaultSize ? 640 : width - 2 * frame.side, defaultSize ? 480 : height - frame.top - frame.side};
  bool defaultPosition = x == CW_USEDEFAULT;
  window->clientOrigin = {defaultPosition ? frame.side : x + frame.side, defaultPosition ? frame.top : y + frame.top};
  makeSdlWindow(window, title ? title : "", defaultPosition);
  window->normalRect = windowRectOf(window);
  applyMinimumSize(window);
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  if (window->alive) sendSize(window, SIZE_RESTORED);
  return window->alive ? window : nullptr;
}

BOOL DestroyWindow(HWND window) {
  if (!checkWindow(window)) return FALSE;
  if (activeWindow == window) DeactivateProgram();
  window->alive = false;
  DropMessagesOf(window);
  if (window->sdlWindow) SDL_DestroyWindow(window->sdlWindow);
  window->sdlWindow = nullptr;
  return TRUE;
}

BOOL IsWindow(HWND window) { return IsLiveWindow(window); }

BOOL ShowWindow(HWND window, int command) {
  if (!checkWindow(window)) return FALSE;
  BOOL wasVisible = window->visible;
  switch (command) {
    case SW_HIDE:
      setVisible(window, false);
      if (activeWindow == window) DeactivateProgram();
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      setVisible(window, true);
      changePlacement(window, HWND__::Placement::Minimized);
      break;
    case SW_MAXIMIZE:
      setVisible(window, true);
      changePlacement(window, HWND__::Placement::Maximized);
      ActivateProgram(window);
      break;
    case SW_SHOW:
      setVisible(window, true);
      if (window->placement != HWND__::Placement::Minimized) ActivateProgram(window);
      break;
    default:  // SW_SHOWNORMAL, SW_RESTORE, SW_SHOWDEFAULT
      setVisible(window, true);
      changePlacement(window, HWND__::Placement::Normal);
      ActivateProgram(window);
      break;
  }
  return wasVisible;
}

BOOL UpdateWindow(HWND window) { return IsLiveWindow(window); }

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(window)) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;  // no menus, and moving and sizing belong to the desktop
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      if (wParam == VK_F10 || wParam == VK_MENU) SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_NCHITTEST: {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT client{window->clientOrigin.x, window->clientOrigin.y, window->clientOrigin.x + window->clientSize.cx,
                  window->clientOrigin.y + window->clientSize.cy};
      if (contains(client, point)) return HTCLIENT;
      return contains(windowRectOf(window), point) ? HTCAPTION : HTNOWHERE;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) != HTCLIENT || !window->classCursor) return FALSE;
      SetCursor(window->classCursor);
      return TRUE;
    default:
      return 0;
  }
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL) {
  if (!rect) return FALSE;
  Frame frame = frameOf(style);
  rect->left -= frame.side;
  rect->right += frame.side;
  rect->top -= frame.top;
  rect->bottom += frame.side;
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!rect || !checkWindow(window)) return FALSE;
  bool minimized = window->placement == HWND__::Placement::Minimized;
  *rect = {0, 0, minimized ? 0 : window->clientSize.cx, minimized ? 0 : window->clientSize.cy};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!rect || !checkWindow(window)) return FALSE;
  *rect = windowRectOf(window);
  return TRUE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  if (!placement || !checkWindow(window)) return FALSE;
  placement->flags = 0;
  placement->showCmd = window->placement == HWND__::Placement::Minimized   ? SW_SHOWMINIMIZED
                       : window->placement == HWND__::Placement::Maximized ? SW_MAXIMIZE
                                                                          : SW_SHOWNORMAL;
  placement->ptMinPosition = {-1, -1};
  placement->ptMaxPosition = {-1, -1};
  placement->rcNormalPosition = window->placement == HWND__::Placement::Normal ? windowRectOf(window) : window->normalRect;
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  if (!checkWindow(window)) return FALSE;
  Frame frame = frameOf(window->style);
  window->clientOrigin = {x + frame.side, y + frame.top};
  SIZE size{width - 2 * frame.side, height - frame.top - frame.side};
  if (size.cx < 0) size.cx = 0;
  if (size.cy < 0) size.cy = 0;
  bool resized = size.cx != window->clientSize.cx || size.cy != window->clientSize.cy;
  window->clientSize = size;
  if (window->sdlWindow) {
    SDL_SetWindowPosition(window->sdlWindow, window->clientOrigin.x, window->clientOrigin.y);
    SDL_SetWindowSize(window->sdlWindow, size.cx, size.cy);
  }
  if (resized && window->placement != HWND__::Placement::Minimized) sendSize(window, sizeTypeOf(window));
  return TRUE;
}

LONG SetWindowLong(HWND window, int index, LONG value) {
  if (!checkWindow(window)) return 0;
  if (index != GWL_STYLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG previous = static_cast<LONG>(window->style | (window->visible ? WS_VISIBLE : 0));
  window->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
  if (window->sdlWindow) {
    SDL_SetWindowBordered(window->sdlWindow, (window->style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window->sdlWindow, (window->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
  }
  return previous;
}

LONG GetWindowLong(HWND window, int index) {
  if (!checkWindow(window)) return 0;
  if (index == GWL_STYLE) return static_cast<LONG>(window->style | (window->visible ? WS_VISIBLE : 0));
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  if (!point || !checkWindow(window)) return FALSE;
  point->x -= window->clientOrigin.x;
  point->y -= window->clientOrigin.y;
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  if (!point || !checkWindow(window)) return FALSE;
  point->x += window->clientOrigin.x;
  point->y += window->clientOrigin.y;
  return TRUE;
}

HWND GetActiveWindow() { return activeWindow; }

HICON LoadIconA(HINSTANCE, LPCSTR) { return nullptr; }

HGDIOBJ GetStockObject(int) {
  static int token;
  return &token;
}

SDL_Window* GetSDLWindow(HWND window) { return IsLiveWindow(window) ? window->sdlWindow : nullptr; }
