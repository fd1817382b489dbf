#include "platform/win32/Cursor.h"

#include <SDL.h>

#include <cerrno>
#include <string>
#include <unordered_set>

#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"
#include "platform/win32/CursorFile.h"
#include "platform/win32/InputState.h"
#include "platform/win32/LastError.h"
#include "platform/win32/SdlVideo.h"
#include "platform/win32/WindowRecord.h"

namespace {

struct CursorObject {
  bool systemArrow = false;
  CursorPicture picture;
  SDL_Cursor* sdl = nullptr;  // made once SDL video runs
};

std::unordered_set<CursorObject*> cursors;
CursorObject* current = nullptr;
int showCount = 0;
POINT position{};

CursorObject* systemArrow() {
  static CursorObject* arrow = [] {
    auto* made = new CursorObject;
    made->systemArrow = true;
    cursors.insert(made);
    return made;
  }();
  return arrow;
}

SDL_Cursor* sdlCursorOf(CursorObject* cursor) {
  if (cursor->sdl || !SdlVideoRunning()) return cursor->sdl;
  if (cursor->systemArrow) {
    cursor->sdl = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    return cursor->sdl;
  }
  CursorPicture& picture = cursor->picture;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), picture.width, picture.height, 32,
                                                            picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  cursor->sdl = SDL_CreateColorCursor(surface, picture.hotX, picture.hotY);
  SDL_FreeSurface(surface);
  return cursor->sdl;
}

void applyCursor() {
  if (!SdlVideoRunning()) return;
  if (current && sdlCursorOf(current)) SDL_SetCursor(current->sdl);
  SDL_ShowCursor(current && showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

bool isCursor(HCURSOR handle) { return cursors.count(static_cast<CursorObject*>(handle)) != 0; }

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!instance && name == IDC_ARROW) return systemArrow();
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

HANDLE LoadImage(HINSTANCE, LPCSTR name, UINT type, int width, int height, UINT flags) {
  if (type != IMAGE_CURSOR || !(flags & LR_LOADFROMFILE) || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string data;
  bool exists = false;
  if (!ReadWholeFile(ResolvePath(name), data, exists) || !exists) {
    SetLastError(exists ? ErrorFromErrno(errno) : ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto* cursor = new CursorObject;
  if (!DecodeCursorFile(data, width, height, cursor->picture)) {
    delete cursor;
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  cursors.insert(cursor);
  return cursor;
}

BOOL DestroyCursor(HCURSOR handle) {
  auto* cursor = static_cast<CursorObject*>(handle);
  if (!isCursor(handle)) return FALSE;
  if (cursor->systemArrow) return TRUE;  // shared; it stays
  if (current == cursor) SetCursor(nullptr);
  cursors.erase(cursor);
  if (cursor->sdl) SDL_FreeCursor(cursor->sdl);
  delete cursor;
  return TRUE;
}

HCURSOR SetCursor(HCURSOR handle) {
  CursorObject* previous = current;
  current = isCursor(handle) ? static_cast<CursorObject*>(handle) : nullptr;
  applyCursor();
  return previous;
}

int ShowCursor(BOOL show) {
  showCount += show ? 1 : -1;
  applyCursor();
  return showCount;
}

void RecordCursorPosition(POINT screen) { position = screen; }

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = position;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  position = {x, y};
  if (!SdlVideoRunning()) return TRUE;
  for (HWND window : LiveWindows()) {
    POINT client{x, y};
    ScreenToClient(window, &client);
    if (window->sdlWindow && client.x >= 0 && client.y >= 0 && client.x < window->clientSize.cx &&
        client.y < window->clientSize.cy) {
      SDL_WarpMouseInWindow(window->sdlWindow, client.x, client.y);
      return TRUE;
    }
  }
  SDL_WarpMouseGlobal(x, y);
  return TRUE;
}
