#include "CTarvaneGame.h"

#include <new>

#include "core/CConsole.h"
#include "platform/win32/Cursor.h"
#include "core/qorScene.h"

namespace {
HCURSOR loadGameCursor() {
  for (const char* file : {"Textures\\GUI\\cursor.cur", "cursor.cur"}) {
    if (HANDLE cursor = LoadImage(nullptr, file, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE)) return static_cast<HCURSOR>(cursor);
  }
  return nullptr;
}
}  // namespace

CTarvaneGame::CTarvaneGame(qorScene* scene) : m_cursor(loadGameCursor()) {
  scene->Pause();
  scene->SetFOVAndClipPlanes(70.0f, 10.0f, 10000.0f);
}

CTarvaneGame::~CTarvaneGame() {
  if (m_cursor) DestroyCursor(m_cursor);
}

HCURSOR CTarvaneGame::GetCursor() { return m_cursor ? m_cursor : LoadCursorA(nullptr, IDC_ARROW); }

CTarvaneGame* CreateGame(qorScene* scene) {
  LogMessage(scene->GetConsole(), "Quenmar 1.1");
  return new (std::nothrow) CTarvaneGame(scene);
}
