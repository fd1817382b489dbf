#include "platform/d3d8/WindowLink.h"

#include <SDL2/SDL.h>

#include "platform/win32/Window.h"

namespace d3d8 {

SDL_Window* SDLWindowOf(HWND window) { return window ? GetSDLWindow(window) : nullptr; }

bool WindowSize(SDL_Window* window, int* width, int* height) {
  if (!window) return false;
  SDL_GetWindowSize(window, width, height);
  return *width > 0 && *height > 0;
}

}  // namespace d3d8
