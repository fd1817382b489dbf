#pragma once
// The SDL window behind a window handle, for the device's GL context and Present.
#include "platform/win32/WinTypes.h"

struct SDL_Window;

namespace d3d8 {

// Null without a window (headless devices).
SDL_Window* SDLWindowOf(HWND window);
// The drawable size; false without a window.
bool WindowSize(SDL_Window* window, int* width, int* height);

}  // namespace d3d8
