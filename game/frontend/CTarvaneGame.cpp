#include "CTarvaneGame.h"

#include <new>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIObject.h"
#include "gui/CMessageEngine.h"
#include "platform/win32/Cursor.h"
#include "frontend/board/ChessScriptFunctions.h"
#include "script/CScriptSystem.h"

namespace {
HCURSOR loadGameCursor() {
  for (const char* file : {"Textures\\GUI\\cursor.cur", "cursor.cur"}) {
    if (HANDLE cursor = LoadImage(nullptr, file, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE)) return static_cast<HCURSOR>(cursor);
  }
  return nullptr;
}

void showWindow(qorScene* scene, const char* name, bool shown) {
  CGUIObject* window = scene->GetGUIManager()->FindWindow(name);
  if (!window) return;
  if (shown)
    window->Show(scene);
  else
    window->Hide(scene);
}
}  // namespace

CTarvaneGame::CTarvaneGame(qorScene* scene) : m_cursor(loadGameCursor()) {
  if (lua_State* state = scene->GetScriptSystem()->GetState()) RegisterChessFunctions(state);
  scene->Pause();
  scene->SetFOVAndClipPlanes(70.0f, 10.0f, 10000.0f);
}

CTarvaneGame::~CTarvaneGame() {
  m_network.Shutdown();
  if (m_cursor) DestroyCursor(m_cursor);
}

bool CTarvaneGame::Update(qorScene* scene) {
  const bool result = CGameplay::Update(scene);
  if (m_fadeOutCountdown > 0.0f) {
    m_fadeOutCountdown -= scene->GetDT();
    if (m_fadeOutCountdown < 2.0f) FadeOut();
    if (m_fadeOutCountdown < 0.0f) ReturnToMainMenu(scene);
  }
  return result;
}

HCURSOR CTarvaneGame::GetCursor() { return m_cursor ? m_cursor : LoadCursorA(nullptr, IDC_ARROW); }

void CTarvaneGame::ReturnToMainMenu(qorScene* scene) {
  if (CLevel* level = scene->GetLevel()) scene->RequestUnloadLevel(level->GetBaseName().c_str());
  scene->RequestSwitchLevel("empty");
  showWindow(scene, "LOGO", true);
  for (const char* name : {"ChessBoard", "Captured", "Game Status", "Chat"}) showWindow(scene, name, false);
  showWindow(scene, "MainMenu", true);
  m_network.Reset();
  scene->GetScriptSystem()->CallEvent("tornado_Off");
  m_fadeOutCountdown = 0.0f;
  ShowMessage(scene, false, " ", 5, 5, 5.0f, 0, 0xFFFFFFFF, 24, 40, 20);
  FadeIn();
}

CTarvaneGame* CreateGame(qorScene* scene) {
  LogMessage(scene->GetConsole(), "Quenmar 1.1");
  return new (std::nothrow) CTarvaneGame(scene);
}

CTarvaneGame* GetTarvaneGame(qorScene* scene) { return scene ? dynamic_cast<CTarvaneGame*>(scene->GetGame()) : nullptr; }
