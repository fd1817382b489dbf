#pragma once
// A window of the shell's class and style whose procedure records every message it gets, and
// helpers that feed it SDL events as the desktop would. Runs on SDL's offscreen driver.
#include <SDL.h>

#include <vector>

#include "platform/win32/MessageQueue.h"
#include "platform/win32/Window.h"

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class TestWindow {
 public:
  static constexpr DWORD kStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

  // A procedure that answers a message itself, without default processing; 0 answers none.
  static inline UINT swallowedCommand = 0;
  static inline std::vector<Received> received;

  TestWindow(int clientWidth = 800, int clientHeight = 600) {
    received.clear();
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = record;
    windowClass.hCursor = nullptr;
    windowClass.lpszClassName = "Quenmar";
    RegisterClass(&windowClass);
    RECT rect{0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&rect, kStyle, TRUE);
    handle = CreateWindow("Quenmar", "Quenmar", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, rect.right - rect.left,
                          rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    // As the loop leaves it once shown: its first paint taken.
    MSG paint;
    PeekMessage(&paint, handle, WM_PAINT, WM_PAINT, PM_REMOVE);
  }
  ~TestWindow() {
    if (IsWindow(handle)) DestroyWindow(handle);
    swallowedCommand = 0;
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  Uint32 SdlId() const { return SDL_GetWindowID(GetSDLWindow(handle)); }

  // Every received message with that number, in order.
  static std::vector<Received> Of(UINT message) {
    std::vector<Received> found;
    for (const Received& r : received)
      if (r.message == message) found.push_back(r);
    return found;
  }

  // Takes every waiting message without dispatching it.
  std::vector<MSG> Drain() {
    std::vector<MSG> messages;
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) messages.push_back(message);
    return messages;
  }

  void PushKey(SDL_Scancode scancode, SDL_Keycode keycode, bool down, Uint16 modifiers = KMOD_NONE) const {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SdlId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
  }

  void PushWindowEvent(Uint8 kind, int data1 = 0, int data2 = 0) const {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SdlId();
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    SDL_PushEvent(&event);
  }

  HWND handle = nullptr;

 private:
  static LRESULT CALLBACK record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back({message, wParam, lParam});
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == swallowedCommand) return TRUE;
    return DefWindowProc(window, message, wParam, lParam);
  }
};
