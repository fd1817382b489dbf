#include "platform/win32/MessageQueue.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include "platform/win32/Cursor.h"
#include "platform/win32/InputState.h"
#include "platform/win32/LastError.h"
#include "platform/win32/QueuedInput.h"
#include "platform/win32/SdlVideo.h"
#include "platform/win32/Timers.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/win32/WindowRecord.h"

namespace {

// Input keeps the keys that were down when it happened, for GetKeyState once it is taken.
struct InputMessage {
  MSG message;
  KeySnapshot keys;
};

std::deque<MSG> posted;
std::deque<InputMessage> input;
bool quitPending = false;
int quitCode = 0;

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG made{window, message, wParam, lParam, GetTickCount(), {}};
  GetCursorPos(&made.pt);
  return made;
}

bool matches(const MSG& message, HWND window, UINT first, UINT last) {
  if (window && message.hwnd != window) return false;
  return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

const MSG& messageOf(const MSG& message) { return message; }
const MSG& messageOf(const InputMessage& queued) { return queued.message; }
void onTaken(const MSG&) {}
void onTaken(const InputMessage& queued) { TakeMessageKeys(queued.keys); }

template <typename Queue>
bool take(Queue& queue, MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  auto found = std::find_if(queue.begin(), queue.end(),
                            [&](const auto& queued) { return matches(messageOf(queued), window, first, last); });
  if (found == queue.end()) return false;
  *message = messageOf(*found);
  if (remove & PM_REMOVE) {
    onTaken(*found);
    queue.erase(found);
  }
  return true;
}

// WM_QUIT comes once nothing else is queued, and only to a search that is not bound to a window.
bool takeQuit(MSG* message, HWND window, UINT remove) {
  if (!quitPending || window) return false;
  *message = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0);
  if (remove & PM_REMOVE) quitPending = false;
  return true;
}

bool takePaint(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  for (HWND each : LiveWindows()) {
    if (!each->paintPending) continue;
    MSG paint = makeMessage(each, WM_PAINT, 0, 0);
    if (!matches(paint, window, first, last)) continue;
    *message = paint;
    if (remove & PM_REMOVE) each->paintPending = false;
    return true;
  }
  return false;
}

bool find(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  return take(posted, message, window, first, last, remove) || take(input, message, window, first, last, remove) ||
         takeQuit(message, window, remove) || takePaint(message, window, first, last, remove);
}

void pumpSdlEvents() {
  if (!SdlVideoRunning()) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) DeliverSdlEvent(event);
}

void waitForInput() {
  SDL_Event event;
  if (SdlVideoRunning() && SDL_WaitEventTimeout(&event, 100))
    DeliverSdlEvent(event);
  else if (!SdlVideoRunning())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

void PostInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsLiveWindow(window)) input.push_back({makeMessage(window, message, wParam, lParam), SnapshotKeys()});
}

void DropMessagesOf(HWND window) {
  auto ofWindow = [window](const auto& queued) { return messageOf(queued).hwnd == window; };
  posted.erase(std::remove_if(posted.begin(), posted.end(), ofWindow), posted.end());
  input.erase(std::remove_if(input.begin(), input.end(), ofWindow), input.end());
}

BOOL PeekMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  if (!message || (window && !IsLiveWindow(window))) return FALSE;
  if (find(message, window, first, last, remove)) return TRUE;
  pumpSdlEvents();
  return find(message, window, first, last, remove);
}

BOOL GetMessage(MSG* message, HWND window, UINT first, UINT last) {
  if (!message) return -1;
  for (;;) {
    if (window && !IsLiveWindow(window)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
    if (PeekMessage(message, window, first, last, PM_REMOVE)) return message->message != WM_QUIT;
    waitForInput();
  }
}

BOOL TranslateMessage(const MSG* message) {
  if (!message) return FALSE;
  if (message->message == WM_KEYDOWN) {
    WPARAM key = message->wParam;
    if (key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE)
      PostMessage(message->hwnd, WM_CHAR, key, message->lParam);
  }
  UINT kind = message->message;
  return kind == WM_KEYDOWN || kind == WM_KEYUP || kind == WM_SYSKEYDOWN || kind == WM_SYSKEYUP;
}

LRESULT DispatchMessage(const MSG* message) {
  if (!message || !message->hwnd) return 0;
  return SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exitCode) {
  quitPending = true;
  quitCode = exitCode;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !IsLiveWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  posted.push_back(makeMessage(window, message, wParam, lParam));
  return TRUE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(window)) return 0;
  return window->procedure(window, message, wParam, lParam);
}
