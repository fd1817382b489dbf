#pragma once
// The record behind an HWND, shared by the window, message and input stand-ins. Records are
// kept after their window is destroyed, so a stale handle stays harmless and is never reused.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/Window.h"

struct HWND__ {
  enum class Placement { Normal, Minimized, Maximized };

  bool alive = true;
  WNDPROC procedure = nullptr;
  HCURSOR classCursor = nullptr;
  DWORD style = 0;
  SDL_Window* sdlWindow = nullptr;
  uint32_t sdlId = 0;
  bool visible = false;
  Placement placement = Placement::Normal;
  POINT clientOrigin{};  // screen position of the client area's top left corner
  SIZE clientSize{};
  RECT normalRect{};  // the window rectangle while neither minimised nor maximised
  bool paintPending = false;  // uncovered or activated since its last WM_PAINT
};

// The live window made on that SDL window; null for none.
HWND FindWindowBySdlId(uint32_t id);
// Every live window, oldest first.
std::vector<HWND> LiveWindows();
bool IsLiveWindow(HWND window);

// The program becomes active with `window` as its active window (WM_ACTIVATEAPP TRUE and a
// WM_PAINT when it was inactive), or inactive (WM_ACTIVATEAPP FALSE to every window when it was
// active).
void ActivateProgram(HWND window);
void DeactivateProgram();

// What SDL reports of a window changed by the desktop or the player: each sends what the
// platform sends for it.
void OnClientResized(HWND window, int width, int height);
void OnClientMoved(HWND window, int x, int y);
