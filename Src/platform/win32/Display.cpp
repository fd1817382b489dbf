#include "platform/win32/Display.h"

#include <SDL.h>

#include "platform/win32/SdlVideo.h"

namespace {

void fill(DEVMODE* mode, int width, int height, int bitsPerPixel, int refreshRate) {
  mode->dmPelsWidth = static_cast<DWORD>(width);
  mode->dmPelsHeight = static_cast<DWORD>(height);
  mode->dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
  mode->dmDisplayFrequency = static_cast<DWORD>(refreshRate ? refreshRate : 60);
}

bool sdlMode(DWORD modeNumber, SDL_DisplayMode& mode) {
  if (!StartSdlVideo()) return false;
  if (modeNumber == ENUM_CURRENT_SETTINGS) return SDL_GetDesktopDisplayMode(0, &mode) == 0;
  return modeNumber < static_cast<DWORD>(SDL_GetNumDisplayModes(0)) && SDL_GetDisplayMode(0, int(modeNumber), &mode) == 0;
}

}  // namespace

int GetSystemMetrics(int index) {
  DEVMODE desktop{};
  if ((index != SM_CXSCREEN && index != SM_CYSCREEN) || !EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &desktop))
    return 0;
  return static_cast<int>(index == SM_CXSCREEN ? desktop.dmPelsWidth : desktop.dmPelsHeight);
}

BOOL EnumDisplaySettings(LPCSTR deviceName, DWORD modeNumber, DEVMODE* mode) {
  if (deviceName || !mode) return FALSE;
  SDL_DisplayMode sdl{};
  if (sdlMode(modeNumber, sdl)) {
    // A 24-bit desktop is stored in 32 bits a pixel, as the platform counts it.
    fill(mode, sdl.w, sdl.h, SDL_BYTESPERPIXEL(sdl.format) * 8, sdl.refresh_rate);
    return TRUE;
  }
  if (SdlVideoRunning() || (modeNumber != 0 && modeNumber != ENUM_CURRENT_SETTINGS)) return FALSE;
  fill(mode, 1024, 768, 32, 60);
  return TRUE;
}
