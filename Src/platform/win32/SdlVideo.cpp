#include "platform/win32/SdlVideo.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace {
enum class State { NotTried, Running, Failed } state = State::NotTried;
std::string failure;
}  // namespace

bool StartSdlVideo() {
  if (state != State::NotTried) return state == State::Running;
  // Closing a window asks its procedure (WM_CLOSE); the last one closing is no quit by itself.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The click that activates a window reaches it too, as on the platform.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
    state = State::Running;
  } else {
    failure = SDL_GetError();
    state = State::Failed;
  }
  return state == State::Running;
}

bool SdlVideoRunning() { return state == State::Running; }

bool SdlVideoIsHeadless() {
  const char* driver = SdlVideoRunning() ? SDL_GetCurrentVideoDriver() : nullptr;
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

const std::string& SdlVideoFailure() { return failure; }

bool SdlVideoHasDisplay() {
  if (!SdlVideoRunning()) return false;
  if (!SdlVideoIsHeadless()) return true;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return asked && SDL_strcasecmp(asked, SDL_GetCurrentVideoDriver()) == 0;
}
