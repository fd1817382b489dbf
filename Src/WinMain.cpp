// The program's start: the window "Quenmar" and its message loop, until the window is closed.
#include "platform/win32/Cursor.h"
#include "platform/win32/EntryPoint.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Window.h"

namespace {

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

HWND createMainWindow(HINSTANCE instance, int showCommand) {
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = WndProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCE(128));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = "Quenmar";
  RegisterClass(&windowClass);
  DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  RECT rect{0, 0, 800, 600};
  AdjustWindowRect(&rect, style, TRUE);
  HWND window = CreateWindow("Quenmar", "Quenmar", style, CW_USEDEFAULT, CW_USEDEFAULT, rect.right - rect.left,
                             rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
  if (window) {
    ShowWindow(window, showCommand);
    UpdateWindow(window);
  }
  return window;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  HWND window = createMainWindow(instance, showCommand);
  if (!window) return -1;
  MSG message{};
  while (GetMessage(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  DestroyWindow(window);
  return static_cast<int>(message.wParam);
}
