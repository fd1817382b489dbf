/*
 * Runs the front end around a chess game, from start-up through each frame to the return to the
 * main menu. The constructor prepares texts, windows, cursor, script functions and settings, and
 * leaves the scene paused. Update then advances the network, the fade-out and the music even
 * during a pause, but the menu key and the camera only while the scene runs. The countdown and the
 * music timer are shared state: other steps set them, and the next frames act on them.
 * ReturnToMainMenu is where a game ends, and it resets both.
 */
#include "frontend/CTarvaneGame.h"

#include "core/CApp.h"
#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/ObjectSound.h"
#include "core/qorScene.h"
#include "frontend/BoardLinked.h"
#include "frontend/CDragTool.h"
#include "frontend/CFader.h"
#include "frontend/CGUITextItem.h"
#include "frontend/GameOptions.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "frontend/board/CChessBoard.h"
#include "frontend/board/ChessScriptFunctions.h"
#include "gui/CGUIManager.h"
#include "gui/CMessageEngine.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/MessageBox.h"
#include "script/CScriptSystem.h"

namespace {
// Large enough to keep the music from being started again until ReturnToMainMenu sets the timer
// back to zero.
constexpr float kMusicNever = 100000.0f;
constexpr float kShortFadeOut = 2.0f;

const char* unstoredSettingsText() { return Translate("The settings could not be stored."); }

HCURSOR loadGameCursor() {
  for (const char* file : {"Textures\\GUI\\cursor.cur", "cursor.cur"}) {
    if (HANDLE cursor = LoadImage(nullptr, file, IMAGE_CURSOR, 32, 32, LR_LOADFROMFILE))
      return static_cast<HCURSOR>(cursor);
  }
  // Null is a valid result: GetCursor then falls back to the system arrow.
  return nullptr;
}

// The windows a game leaves open: none may stay over a board that is gone.
constexpr const char* kGameTimeWindows[] = {"ChessBoard", "Captured",  "Game Status", "Chat",   "PromoteWindow",
                                            "GameMenu",   "SaveGame",  "LoadGame",    "Overwrite", "EndGame"};
}  // namespace

// The localization must be loaded before the windows are built, because captions are translated as
// the controls are made.
CTarvaneGame::CTarvaneGame(qorScene* scene) {
  LoadLocalizationFile(scene);
  BuildWindows(scene);
  m_cursor = loadGameCursor();
  ResetCamera(false);
  if (lua_State* state = scene->GetScriptSystem()->GetState()) RegisterChessFunctions(state);
  scene->Pause();
  scene->SetFOVAndClipPlanes(70.0f, 10.0f, 10000.0f);
  ApplyStoredOptions(scene);
}

CTarvaneGame::~CTarvaneGame() {
  m_network.Shutdown();
  // Only a cursor loaded from a file is stored here. The system arrow is shared and must not be
  // destroyed.
  if (m_cursor) DestroyCursor(m_cursor);
}

void CTarvaneGame::LoadLocalizationFile(qorScene* scene) {
  const std::string file = ChooseLocalizationFile();
  LogMessage(scene->GetConsole(), "Using localization file '%s'", file.c_str());
  LoadLocalization(file.empty() ? nullptr : file.c_str());
}

bool CTarvaneGame::Update(qorScene* scene) {
  const bool result = CGameplay::Update(scene);
  SayIfSettingsUnstored(scene);
  // Comes before CheckMenuKey, so a '~' typed into a text field does not open the menu.
  LeaveKeysToTyping(scene);
  DispatchNetworkLines(scene);
  RunFadeOut(scene);
  RunMusicTimer(scene);
  if (scene->IsPaused()) return result;
  CheckMenuKey(scene);
  UpdateCamera(scene);
  return result;
}

// Once in a run. Not while a display restart waits: it would take the message's window away.
void CTarvaneGame::SayIfSettingsUnstored(qorScene* scene) {
  // Returns before the notice is taken, so it is still there for a later frame or for OnRemove.
  if (CApp* app = CApp::GetInstance(); app && app->IsRestartRequested()) return;
  if (scene->TakeUnstoredSettingsNotice())
    ShowMessage(scene, false, unstoredSettingsText(), 5, 5, 8.0f, 2, 0xFFFFFFFF, 24, 40, 20);
}

bool CTarvaneGame::OnRemove(qorScene* scene) {
  if (scene->TakeUnstoredSettingsNotice())
    MessageBox(scene->GetWindowHandle(), unstoredSettingsText(), "Quenmar", MB_OK | MB_ICONWARNING);
  return CGameplay::OnRemove(scene);
}

// Before anything of this frame asks for them: what was pressed while typing is no game key,
// neither now nor once the typing ends.
void CTarvaneGame::LeaveKeysToTyping(qorScene* scene) {
  CComboMap* combos = scene->GetCombos();
  if (!combos || !IsTyping(scene)) return;
  combos->ResetStates(CComboMap::kResetAll);
  combos->ResetStates(CComboMap::kResetHeld);
}

// The wait after a game is the wall clock's: the tornado's slow frames do not stretch it.
void CTarvaneGame::RunFadeOut(qorScene* scene) {
  // Taken every frame, even with no countdown running, so that a new countdown does not begin by
  // losing the time that passed before it was set.
  const float elapsed = m_fadeOutTime.Take();
  if (!(m_fadeOutCountdown > 0.0f)) return;
  m_fadeOutCountdown -= elapsed;
  // With 2.01 seconds left and a frame of 0.02, the countdown drops to 1.99 and the fade begins.
  // From then on FadeOut is called every frame until the end.
  if (m_fadeOutCountdown < kShortFadeOut) FadeOut();
  if (m_fadeOutCountdown <= 0.0f) ReturnToMainMenu(scene);
}

void CTarvaneGame::RunMusicTimer(qorScene* scene) {
  m_musicTimer -= scene->GetDT();
  // The timer starts at 1, so the first music begins shortly after the start. A value of exactly
  // zero waits for the next frame in which time passes.
  if (m_musicTimer >= 0.0f) return;
  PlayCdMusic(scene);
  m_musicTimer = kMusicNever;
}

void CTarvaneGame::CheckMenuKey(qorScene* scene) {
  CComboMap* combos = scene->GetCombos();
  if (!scene->GetLevel() || !combos || !combos->ComboDown(CComboMap::kQueryReleased | '~')) return;
  // During the wait after a game the key shortens the wait instead of opening the menu: 6 seconds
  // left become 2, while 1.5 stay as they are.
  if (m_fadeOutCountdown > 0.0f) {
    if (m_fadeOutCountdown > kShortFadeOut) m_fadeOutCountdown = kShortFadeOut;
  } else if (m_gameMenu) {
    m_gameMenu->Show(scene);
    scene->GetGUIManager()->BringToFront(m_gameMenu);
    scene->Pause();
  }
  // Cleared so that the same key release is not acted on twice.
  combos->ResetStates(CComboMap::kResetAll);
}

HCURSOR CTarvaneGame::GetCursor() { return m_cursor ? m_cursor : LoadCursorA(nullptr, IDC_ARROW); }

void CTarvaneGame::PlayCdMusic(qorScene* scene) {
  PlayObjectSound(scene, "CD\\0.ogg", "CDMUSIC", scene->GetCameraPosition(), 1, 0, 1);
  // The gain is set through the sound's name, so the sound has to be started first.
  SetObjectSoundGain(scene, "CDMUSIC", scene->GetScriptSystem()->GetGlobalNumber(option::kMusicVolume.global), 0);
}

void CTarvaneGame::FadeIn() {
  if (m_fader) m_fader->FadeIn();
}

void CTarvaneGame::FadeOut() {
  if (m_fader) m_fader->FadeOut();
}

void CTarvaneGame::SetFaderBlack() {
  if (m_fader) m_fader->alpha = 1.0f;
}

// True only at full black; a fade still under way, or no fader at all, gives false.
bool CTarvaneGame::IsFaderBlack() const { return m_fader && m_fader->alpha == 1.0f; }

CChessBoard* CTarvaneGame::GetBoard() const { return m_board.Get(); }

void CTarvaneGame::SetBoard(CChessBoard* board) { m_board = board; }

void CTarvaneGame::ForgetBoard(qorScene* scene, const CChessBoard* board) {
  // A different board linked in the meantime is kept. The windows below are told in either case,
  // and each gets the board to compare with its own.
  if (m_board == board) m_board = nullptr;
  // Without a scene there are no windows to tell, but the link above has already been dropped.
  if (!scene) return;
  for (CGUIObject* window : scene->GetGUIManager()->GetWindows())
    if (auto* linked = dynamic_cast<BoardLinked*>(window)) linked->ForgetBoard(board);
}

void CTarvaneGame::ReturnToMainMenu(qorScene* scene) {
  if (CLevel* level = scene->GetLevel()) scene->RequestUnloadLevel(level->GetBaseName().c_str());
  scene->RequestSwitchLevel("empty");
  ShowWindow(scene, "LOGO", true);
  // The windows of the game are hidden by name before the main menu is shown, so none of them
  // stays open beside it.
  for (const char* name : kGameTimeWindows) ShowWindow(scene, name, false);
  ShowWindow(scene, "MainMenu", true);
  ForgetSession(scene);
  m_networkWait = NetworkWait::kNone;
  m_hostsNetworkGame = false;
  scene->GetScriptSystem()->CallEvent("tornado_Off");
  // Stops RunFadeOut from bringing the player back here again on the next frame.
  m_fadeOutCountdown = 0.0f;
  ShowMessage(scene, false, " ", 5, 5, 5.0f, 0, 0xFFFFFFFF, 24, 40, 20);
  FadeIn();
  // Lets RunMusicTimer start the music as soon as scene time moves on.
  m_musicTimer = 0.0f;
}

CTarvaneGame* GetTarvaneGame(qorScene* scene) { return scene ? dynamic_cast<CTarvaneGame*>(scene->GetGame()) : nullptr; }
