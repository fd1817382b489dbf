// The game object's GUI: every window is looked up by name first and made only when missing, so
// a game object made again after a display restart finds what is still there; the logo and the
// chat window are made anew each time.
#include <cstring>
#include <functional>

#include "core/CApp.h"
#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/CCapturedWindow.h"
#include "frontend/CChatWindow.h"
#include "frontend/CChessBoardWindow.h"
#include "frontend/CCreditsWindow.h"
#include "frontend/CDragTool.h"
#include "frontend/CEndGameWindow.h"
#include "frontend/CFader.h"
#include "frontend/CGUIFrameWindow.h"
#include "frontend/CGameMenuWindow.h"
#include "frontend/CGameStatusWindow.h"
#include "frontend/CLoadGameWindow.h"
#include "frontend/CMainMenuWindow.h"
#include "frontend/CNetworkWindows.h"
#include "frontend/CNewGameWindow.h"
#include "frontend/CQuitWindow.h"
#include "frontend/CSaveGameWindow.h"
#include "frontend/CTarvaneErrorMessage.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/CTarvaneOptions.h"
#include "frontend/CTarvanePromote.h"
#include "frontend/CTutorialWindow.h"
#include "frontend/Localization.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIManager.h"
#include "gui/CMessageEngine.h"
#include "gui/GUIPicture.h"

namespace {
using MakeWindow = std::function<CGUIObject*()>;

// The window of that name, made, added and hidden when missing.
CGUIObject* ensure(qorScene* scene, const char* name, const MakeWindow& make) {
  // The name is not given to the new window here: make must return one that already bears it, or
  // the next build would miss it and add a second. A window that is found comes back as it stands,
  // shown or hidden.
  CGUIManager* gui = scene->GetGUIManager();
  if (CGUIObject* existing = gui->FindWindow(name)) return existing;
  CGUIObject* window = make();
  window->SetHidden();
  gui->AddWindow(window);
  return window;
}

// Adds without looking for one of the same name. With shown false the window keeps the state its
// constructor gave it; it is not hidden here.
CGUIObject* Add(qorScene* scene, CGUIObject* window, bool shown) {
  if (shown) window->SetShown();
  scene->GetGUIManager()->AddWindow(window);
  return window;
}

// Signed, so that a position worked out by subtracting half a window's size can fall below zero
// instead of wrapping round.
int32_t viewportWidth(qorScene* scene) { return static_cast<int32_t>(scene->GetViewport().Width); }
int32_t viewportHeight(qorScene* scene) { return static_cast<int32_t>(scene->GetViewport().Height); }

// The picture's path goes through Translate like any text, so a language can name a picture of its
// own. It is stretched over the whole viewport.
CGUIObject* makeLogo(qorScene* scene) {
  auto* logo = new GUIPicture(Translate("textures\\pics\\logo.jpg"), D3DFMT_R5G6B5);
  logo->name = "LOGO";
  logo->SetSize(viewportWidth(scene), viewportHeight(scene));
  return logo;
}

CGUIObject* makeLoadingBanner(qorScene* scene) {
  const char* text = Translate("Loading...");
  // Fifteen pixels for each byte of the translated text: the ten of "Loading..." make 150, which
  // in a viewport 1024 wide puts the left edge at 512 - 75 = 437. The character width set below
  // must change with it.
  const auto width = static_cast<int32_t>(15 * std::strlen(text));
  auto* banner = new CGUILabel(viewportWidth(scene) / 2 - width / 2, viewportHeight(scene) / 2 - 16, width, 32, text);
  banner->name = "LoadingBanner";
  banner->SetCharSize(15, 20);
  banner->SetCharAdvance(14);
  banner->SetTextColor(0xFFFFFFFF);
  banner->SetHeaderStyle(false);
  banner->SetDrawBackground(false);
  banner->SetHoverHighlight(false);
  banner->SetTextAlign(0xC);
  // One line: wrapped, its one word would start a second line, below the banner's height.
  banner->wordWrap = false;
  return banner;
}

// The windows are built at the start and again by every display restart: one that fell back to
// the last mode that worked says so over the menu.
void sayIfTheDisplayFellBack(qorScene* scene) {
  if (CApp* app = CApp::GetInstance(); app && app->DisplayFellBack())
    ShowMessage(scene, false, Translate("The display refused that mode."), 5, 5, 8.0f, 2, 0xFFFFFFFF, 24, 40, 20);
}
}  // namespace

// Safe to run again after a restart because nearly all windows go through ensure. The names are
// also the keys by which other code finds the windows, such as "NewGame" and "HostGame" for the
// network lines and "GameMenu" for the options, so a rename has to be made in both places. A cast
// gives null when the name belongs to a window of another class, hence the checks before use.
void CTarvaneGame::BuildWindows(qorScene* scene) {
  m_dragTool = dynamic_cast<CDragTool*>(ensure(scene, "DragTool", [] { return new CDragTool; }));
  // ensure hides what it makes, and UpdateCamera steers by this tool, so it is shown here whether
  // new or found.
  if (m_dragTool) m_dragTool->SetShown();
  Add(scene, makeLogo(scene), true);
  m_fader = dynamic_cast<CFader*>(ensure(scene, "Fader", [] { return new CFader; }));
  if (m_fader) m_fader->SetShown();
  ensure(scene, "LoadingBanner", [scene] { return makeLoadingBanner(scene); });
  ensure(scene, "CreditsWindow", [scene] { return new CCreditsWindow(scene); });
  ensure(scene, "TutorialWindow", [scene] { return new CTutorialWindow(scene); });
  ensure(scene, "CTarvaneOptions", [scene] { return new CTarvaneOptions(scene); });
  ensure(scene, "PromoteWindow", [scene] { return new CTarvanePromote(scene); });
  BuildNetworkWindows(scene);
  // Of the menus and dialogs built here, this one is brought up at once. One that is found goes
  // through its own Show; a new one is just marked as shown before it is added.
  if (CGUIObject* menu = scene->GetGUIManager()->FindWindow("MainMenu")) {
    menu->Show(scene);
  } else {
    Add(scene, new CMainMenuWindow(scene), true);
  }
  ensure(scene, "NewGame", [scene] { return new CNewGameWindow(scene); });
  ensure(scene, "Quit", [scene] { return new CQuitWindow(scene); });
  m_gameMenu = dynamic_cast<CGUIWindow*>(ensure(scene, "GameMenu", [scene] { return new CGameMenuWindow(scene); }));
  ensure(scene, "SaveGame", [scene] { return new CSaveGameWindow(scene); });
  ensure(scene, "LoadGame", [scene] { return new CLoadGameWindow(scene); });
  ensure(scene, "EndGame", [scene] { return new CEndGameWindow(scene); });
  auto* board = dynamic_cast<CChessBoardWindow*>(ensure(scene, "ChessBoard", [scene] { return new CChessBoardWindow(scene); }));
  auto* captured = dynamic_cast<CCapturedWindow*>(ensure(scene, "Captured", [scene] { return new CCapturedWindow(scene); }));
  ensure(scene, "Game Status", [scene] { return new CGameStatusWindow(scene); });
  // The two windows point at each other. The links are set on every build, since either window may
  // be new while the other was found, and an old pointer would then lead to the wrong one.
  if (captured) captured->chessBoardWindow = board;
  if (board) board->capturedWindow = captured;
  sayIfTheDisplayFellBack(scene);
}

// The peer is initialised before the windows that host and join games are made. Its last error
// text is logged whether or not Init succeeded, so the line in the log is no sign of failure by
// itself.
void CTarvaneGame::BuildNetworkWindows(qorScene* scene) {
  m_network.Init(kQuenmarApplication);
  LogMessage(scene->GetConsole(), "Network initialized, here is last error: %s", m_network.GetLastErrorText().c_str());
  ensure(scene, "NetworkGame", [scene] { return new CNetworkGameWindow(scene); });
  ensure(scene, "HostGame", [scene] { return new CHostGameWindow(scene); });
  ensure(scene, "JoinGame", [scene] { return new CJoinGameWindow(scene); });
  ensure(scene, "CTarvaneErrorMessage", [scene] { return new CTarvaneErrorMessage(scene); });
  // Passed as not shown, so its own constructor decides whether it is visible. Received chat looks
  // it up by the name "Chat".
  Add(scene, new CChatWindow(scene), false);
}
