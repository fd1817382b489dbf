#include "platform/win32/MessageBox.h"

#include <SDL.h>

#include <cstdio>

#include "platform/win32/SdlVideo.h"
#include "platform/win32/WindowRecord.h"

namespace {

Uint32 sdlKindOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

}  // namespace

int MessageBox(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
  const char* title = caption ? caption : "Error";
  const char* message = text ? text : "";
  std::fprintf(stderr, "%s: %s\n", title, message);
  HWND owner = window ? window : GetActiveWindow();
  if (SdlVideoRunning() && !SdlVideoIsHeadless() && IsLiveWindow(owner) && owner->visible && owner->sdlWindow)
    SDL_ShowSimpleMessageBox(sdlKindOf(type), title, message, owner->sdlWindow);
  return IDOK;
}

void OutputDebugString(LPCSTR text) {
  if (text) std::fputs(text, stderr);
}
