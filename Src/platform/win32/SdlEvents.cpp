#include <SDL.h>

#include <cmath>
#include <string>

#include "platform/win32/CodePage.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/InputState.h"
#include "platform/win32/KeyTranslation.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/QueuedInput.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/win32/WindowRecord.h"

namespace {

// Input names its window by SDL id; 0 means the window that has the focus.
HWND targetOf(Uint32 windowId) { return windowId ? FindWindowBySdlId(windowId) : GetActiveWindow(); }

WPARAM mouseKeyFlags() {
  WPARAM flags = 0;
  if (IsKeyDown(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (IsKeyDown(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (IsKeyDown(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

// The cursor moved over a window: record it and let the window choose the cursor image.
POINT cursorOver(HWND window, int x, int y, UINT mouseMessage) {
  POINT screen{x, y};
  ClientToScreen(window, &screen);
  RecordCursorPosition(screen);
  LRESULT hit = SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  SendMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(hit, mouseMessage));
  return screen;
}

void onKey(const SDL_KeyboardEvent& event) {
  WindowsKey key = TranslateKey(event.keysym.scancode, event.keysym.sym, event.keysym.mod);
  if (!key.virtualKey) return;
  bool down = event.type == SDL_KEYDOWN;
  bool wasDown = IsKeyDown(key.sidedKey);
  // Keys pressed with the left Alt are system keys; the right Alt is AltGr on many layouts.
  bool system = key.virtualKey == VK_MENU || key.virtualKey == VK_F10 || IsKeyDown(VK_LMENU);
  RecordKey(key.virtualKey, key.sidedKey, down);
  HWND window = targetOf(event.windowID);
  if (!window) return;
  UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  bool altContext = system && IsKeyDown(VK_MENU);
  PostInputMessage(window, message, key.virtualKey, KeyMessageLParam(key, down, down && wasDown, altContext));
}

// Typed text in the program's code page; characters it lacks become "?".
std::string ansiOf(const char* utf8) {
  WCHAR wide[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  int units = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, SDL_TEXTINPUTEVENT_TEXT_SIZE);
  char ansi[2 * SDL_TEXTINPUTEVENT_TEXT_SIZE];
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, ansi, sizeof ansi, "?", nullptr);
  return std::string(ansi, bytes > 0 ? bytes - 1 : 0);
}

void onText(const SDL_TextInputEvent& event) {
  HWND window = targetOf(event.windowID);
  if (!window || IsKeyDown(VK_LMENU)) return;
  for (char byte : ansiOf(event.text)) PostInputMessage(window, WM_CHAR, static_cast<unsigned char>(byte), 1);
}

void onMotion(const SDL_MouseMotionEvent& event) {
  HWND window = targetOf(event.windowID);
  if (!window) return;
  cursorOver(window, event.x, event.y, WM_MOUSEMOVE);
  PostInputMessage(window, WM_MOUSEMOVE, mouseKeyFlags(), MAKELPARAM(event.x, event.y));
}

void onButton(const SDL_MouseButtonEvent& event) {
  UINT key, downMessage;
  switch (event.button) {
    case SDL_BUTTON_LEFT: key = VK_LBUTTON, downMessage = WM_LBUTTONDOWN; break;
    case SDL_BUTTON_RIGHT: key = VK_RBUTTON, downMessage = WM_RBUTTONDOWN; break;
    case SDL_BUTTON_MIDDLE: key = VK_MBUTTON, downMessage = WM_MBUTTONDOWN; break;
    default: return;
  }
  bool down = event.type == SDL_MOUSEBUTTONDOWN;
  RecordKey(key, key, down);
  HWND window = targetOf(event.windowID);
  if (!window) return;
  UINT message = down ? downMessage : downMessage + 1;  // each button's up message follows its down
  cursorOver(window, event.x, event.y, message);
  PostInputMessage(window, message, mouseKeyFlags(), MAKELPARAM(event.x, event.y));
}

void onWheel(const SDL_MouseWheelEvent& event) {
  HWND window = targetOf(event.windowID);
  if (!window) return;
  float notches = event.preciseY != 0.0f ? event.preciseY : static_cast<float>(event.y);
  if (event.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  long delta = std::lround(notches * WHEEL_DELTA);
  if (delta == 0) return;
  POINT cursor;
  GetCursorPos(&cursor);
  WPARAM wParam = MAKEWPARAM(mouseKeyFlags(), static_cast<WORD>(static_cast<SHORT>(delta)));
  PostInputMessage(window, WM_MOUSEWHEEL, wParam, MAKELPARAM(cursor.x, cursor.y));
}

void applyPlacement(HWND window) {
  if (!window->sdlWindow) return;
  switch (window->placement) {
    case HWND__::Placement::Minimized: SDL_MinimizeWindow(window->sdlWindow); break;
    case HWND__::Placement::Maximized: SDL_MaximizeWindow(window->sdlWindow); break;
    case HWND__::Placement::Normal: SDL_RestoreWindow(window->sdlWindow); break;
  }
}

// The desktop minimised, maximised or restored the window. On the platform that is a system
// command first, which a window procedure may keep from default processing: then it is undone.
void onPlacement(HWND window, WPARAM command, HWND__::Placement placement) {
  if (window->placement == placement) return;
  SendMessage(window, WM_SYSCOMMAND, command, 0);
  if (IsLiveWindow(window) && window->placement != placement) applyPlacement(window);
}

void onWindow(const SDL_WindowEvent& event) {
  HWND window = FindWindowBySdlId(event.windowID);
  if (!window) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: ActivateProgram(window); break;
    // Shown, raised or uncovered.
    case SDL_WINDOWEVENT_EXPOSED: window->paintPending = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (GetActiveWindow() == window) DeactivateProgram();
      break;
    case SDL_WINDOWEVENT_MINIMIZED: onPlacement(window, SC_MINIMIZE, HWND__::Placement::Minimized); break;
    case SDL_WINDOWEVENT_MAXIMIZED: onPlacement(window, SC_MAXIMIZE, HWND__::Placement::Maximized); break;
    case SDL_WINDOWEVENT_RESTORED: onPlacement(window, SC_RESTORE, HWND__::Placement::Normal); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: OnClientResized(window, event.data1, event.data2); break;
    case SDL_WINDOWEVENT_MOVED: OnClientMoved(window, event.data1, event.data2); break;
    default: break;
  }
}

}  // namespace

void DeliverSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: onKey(event.key); break;
    case SDL_TEXTINPUT: onText(event.text); break;
    case SDL_MOUSEMOTION: onMotion(event.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: onButton(event.button); break;
    case SDL_MOUSEWHEEL: onWheel(event.wheel); break;
    case SDL_WINDOWEVENT: onWindow(event.window); break;
    // An interrupt or a session ending: every window is asked to close.
    case SDL_QUIT:
      for (HWND window : LiveWindows()) SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    default: break;
  }
}
