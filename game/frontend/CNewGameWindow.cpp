/*
 * Starts a new game as a small state machine run from Update, once per frame. StartLevel records
 * the request and begins loading, UpdateLoading waits for the level and a black screen, and
 * UpdateConfiguring waits for the board and sets it up. A non-empty pendingLevel marks the first
 * stage and boardPending the second, with m_waited timing whichever is under way. Failure in
 * either stage goes through GiveUp, which stops the start and returns to the main menu. The free
 * functions bring the other game windows into line with the board.
 */
#include "frontend/CNewGameWindow.h"

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "frontend/ArenaRow.h"
#include "frontend/Arenas.h"
#include "frontend/CChatWindow.h"
#include "frontend/CChessBoardWindow.h"
#include "frontend/CGUIScrollList.h"
#include "frontend/CGUISlider.h"
#include "frontend/CGameMenuWindow.h"
#include "frontend/CGameStatusWindow.h"
#include "frontend/CTarvaneErrorMessage.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/Difficulty.h"
#include "frontend/GUIBuilder.h"
#include "frontend/GameOptions.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "frontend/board/CChessBoard.h"
#include "gui/CGUILabel.h"

namespace {
CGUIWindow* addRow(OwnedControls& owner, CGUIWindow* window) { return AddPanel(owner, window, 0, 0, 270, 20); }

void clearChat(qorScene* scene) {
  if (auto* chat = FindGameWindow<CChatWindow>(scene, "Chat")) chat->ClearHistory();
}

// The list's rows are the modes a player may choose, in their order; none while no row shows.
std::optional<ChessGameMode> chosenMode(const CGUIScrollList* modes) {
  // A missing list counts as row -1, the same as no selection. The row number is cast straight to
  // the enum, so the order of the list's items has to match the mode values.
  const int row = modes ? modes->GetSelected() : -1;
  if (row < kModePlayerWhite || row > kModePlayerBlack) return std::nullopt;
  return static_cast<ChessGameMode>(row);
}
}  // namespace

CChessBoard* FindLevelBoard(qorScene* scene) {
  CLevel* level = scene->GetLevel();
  if (!level) return nullptr;
  for (size_t i = 0; i < level->GetObjectCount(); ++i) {
    CSceneObject* object = level->GetObjectAt(i);
    // The kind was just compared, which is what makes this unchecked cast valid.
    if (object->GetKind() == kKindChessBoard) return static_cast<CChessBoard*>(object);
  }
  return nullptr;
}

// The in-game menu holds the flags for the other windows, so without it nothing changes, the
// difficulty included.
void ShowGameWindows(qorScene* scene, float difficulty) {
  auto* menu = FindGameWindow<CGameMenuWindow>(scene, "GameMenu");
  if (!menu) return;
  ShowWindow(scene, "ChessBoard", menu->IsBoardShown());
  ShowWindow(scene, "Captured", menu->IsCapturedShown());
  ShowWindow(scene, "Game Status", menu->IsGameStatusShown());
  menu->SetDifficulty(difficulty);
}

CNewGameWindow::CNewGameWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - 160,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 85, 320, 170 + kTitleBand, "NewGame") {
  SetCentredRows(this, 4, 4);
  AddLabel(m_controls, this, 0, 0, 295, 20, Translate("New Game"), kTitleLook);
  AddSeparator(m_controls, this, scene, 160);

  AddArenaRow(m_controls, this, scene, 277);

  CGUIWindow* difficultyRow = addRow(m_controls, this);
  AddLabel(m_controls, difficultyRow, 0, 0, 200, 17, Translate("Difficulty:"), {12, 15, 10, 9});
  // Found again by this widget name when the level is entered and when the board is configured;
  // both use the slider's value at that moment.
  m_controls.Add(difficultyRow, new CGUISlider(scene, 140, 0, 130, 16, option::kDifficulty.widget))
      ->SetValue(option::kDifficulty.fallback);

  // Gets no controls of its own: it only takes up a row's height above the mode.
  addRow(m_controls, this);
  CGUIWindow* modeRow = addRow(m_controls, this);
  AddLabel(m_controls, modeRow, 0, 0, 80, 17, Translate("Mode:"), {12, 17, 10, 9});
  auto* modes = m_controls.Add(modeRow, new CGUIScrollList(scene, 85, 0, 185, 18, "GAMEMODE"));
  for (const char* mode : kGameModeNames) modes->AddItem(Translate(mode));
  modes->SetSelected(0);

  const char* cancel = Translate("Cancel");
  const int32_t c = ButtonWidth(cancel);
  // The buttons are not kept in members; OnEvent finds them by the same translated captions.
  AddButtonRow(m_controls, this, scene, c + 150, 38, 16, 0, {{Translate("OK"), 100}, {cancel, c}});
}

bool CNewGameWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick) {
    // While a start is under way OK does nothing, so a second click cannot restart the loading.
    if (event.source == FindByName(Translate("OK")) && !IsStarting()) {
      auto* arenas = dynamic_cast<CGUIScrollList*>(FindByName("LEVELSELECT"));
      StartLevel(scene, arenas ? arenas->GetSelected() : 0, std::nullopt, 0);
    } else if (event.source == FindByName(Translate("Cancel"))) {
      Hide(scene);
      ShowInFront(scene, "MainMenu");
    }
  }
  return CGUIWindow::OnEvent(scene, event);
}

// The arena is checked before anything is touched, so a refused call leaves window, fader and any
// earlier start as they were. Past that point the call only sets things going, and true means
// begun, not loaded.
bool CNewGameWindow::StartLevel(qorScene* scene, int arena, std::optional<ChessGameMode> mode, int) {
  if (arena < 0 || arena >= kArenaCount) {
    LogMessage(scene->GetConsole(), "No arena %d to start", arena);
    return false;
  }
  Hide(scene);
  pendingLevel = kArenas[arena].level;
  // A second copy, because pendingLevel is emptied once the level is entered and GiveUp and
  // CancelStart still need the name after that.
  m_startedLevel = pendingLevel;
  scene->LoadEmptyLevel(pendingLevel.c_str());
  if (CTarvaneGame* game = GetTarvaneGame(scene)) {
    game->SetFaderBlack();
    game->FadeOut();
  }
  ShowWindow(scene, "LoadingBanner", true);
  ClearGameStatus(scene);
  startMode = mode;
  // Neither stage is looked at for the first half second, and m_waited stands still meanwhile, so
  // a level that never gets ready is given up about 10.5 seconds after the start.
  startDelay = 0.5f;
  boardPending = false;
  m_waited = 0.0f;
  return true;
}

// The board is checked before the level on purpose: FinishLoading sets boardPending and only
// requests the switch, so the search for a board begins a frame later at the earliest. In the
// other order it could find the board of the level being left.
void CNewGameWindow::Update(qorScene* scene) {
  startDelay -= scene->GetDT();
  if (!(startDelay > 0.0f)) {
    if (boardPending) UpdateConfiguring(scene);
    if (!pendingLevel.empty()) UpdateLoading(scene);
  }
  CGUIWindow::Update(scene);
}

// A loaded level is not enough: the screen must be black too, so the switch is not seen. Until
// both hold the time counts, and a level that failed or is gone ends the start at once.
void CNewGameWindow::UpdateLoading(qorScene* scene) {
  const int32_t state = scene->GetLevelState(pendingLevel.c_str());
  CTarvaneGame* game = GetTarvaneGame(scene);
  if (state == CLevel::kLoaded && game && game->IsFaderBlack()) {
    FinishLoading(scene);
    return;
  }
  m_waited += scene->GetDT();
  if (state == CLevel::kLoadFailed || state == CLevel::kNotLoaded) {
    GiveUp(scene, "its level could not be made");
  } else if (m_waited > kLevelWait) {
    GiveUp(scene, "its level was not ready in time");
  }
}

void CNewGameWindow::FinishLoading(qorScene* scene) {
  LogMessage(scene->GetConsole(), "%s", Translate("Starting level"));
  scene->RequestSwitchLevel(pendingLevel.c_str());
  boardPending = true;
  pendingLevel.clear();
  // The clock starts again, so the board gets its full 5 seconds however long the level took.
  m_waited = 0.0f;
  CTarvaneGame* game = GetTarvaneGame(scene);
  auto* difficulty = dynamic_cast<CGUISlider*>(FindByName(option::kDifficulty.widget));
  // The dark side is for a network game that this player joined; a host, or a start with no mode
  // given, gets false.
  EnterStartedGame(scene, startMode == kModeNetwork && game && !game->HostsNetworkGame(),
                   difficulty ? difficulty->GetValue() : option::kDifficulty.fallback);
  clearChat(scene);
}

void CNewGameWindow::UpdateConfiguring(qorScene* scene) {
  if (CChessBoard* board = FindLevelBoard(scene)) {
    ConfigureBoard(scene, board);
    boardPending = false;
    return;
  }
  m_waited += scene->GetDT();
  if (m_waited > kBoardWait) GiveUp(scene, "its level made no chess board");
}

// The order matters: figures are reset and the mode set before the windows are linked, so they
// read the new position, and the computer is asked to move last.
void CNewGameWindow::ConfigureBoard(qorScene* scene, CChessBoard* board) {
  if (auto* difficulty = dynamic_cast<CGUISlider*>(FindByName(option::kDifficulty.widget)))
    SetEngineDifficulty(scene, difficulty->GetValue());
  board->ResetFigures();
  // A mode given to StartLevel wins over the list. If neither yields one, the board keeps the mode
  // it has.
  if (!startMode) startMode = chosenMode(dynamic_cast<CGUIScrollList*>(FindByName("GAMEMODE")));
  if (startMode) board->SetGameMode(*startMode);
  LinkGameWindows(scene, board);
  if (auto* status = FindGameWindow<CGameStatusWindow>(scene, "Game Status")) status->whiteTime = status->blackTime = 0.0f;
  // The player has Black, so the computer must open as White or the game would wait for a move
  // nobody makes.
  if (startMode == kModePlayerBlack) board->RequestComputerMove(chess::kWhite);
  // FinishLoading cleared the chat already; this drops what came in while the board was awaited.
  clearChat(scene);
}

// Each window keeps the bare pointer and is refreshed right after getting it, so this has to run
// again for every new board. A window that is not found is skipped.
void LinkGameWindows(qorScene* scene, CChessBoard* board) {
  if (auto* window = FindGameWindow<CChessBoardWindow>(scene, "ChessBoard")) {
    window->board = board;
    window->UpdateFigurePositions(scene);
  }
  if (auto* status = FindGameWindow<CGameStatusWindow>(scene, "Game Status")) {
    status->board = board;
    status->UpdateMovesList(scene);
  }
}

void ClearGameStatus(qorScene* scene) {
  if (auto* status = FindGameWindow<CGameStatusWindow>(scene, "Game Status")) status->Clear();
}

void EnterStartedGame(qorScene* scene, bool darkSide, float difficulty) {
  ShowWindow(scene, "LOGO", false);
  scene->Resume();
  CTarvaneGame* game = GetTarvaneGame(scene);
  // Camera and windows are put in place before the fade begins, while the screen is still black.
  if (game) game->ResetCamera(darkSide);
  ShowGameWindows(scene, difficulty);
  if (game) game->FadeIn();
  ShowWindow(scene, "LoadingBanner", false);
}

// The message comes last, after the return to the main menu, so it is shown over the menu. The
// reason goes to the log only.
void AbandonStart(qorScene* scene, const std::string& level, const char* reason) {
  LogMessage(scene->GetConsole(), "Arena [%s] could not be started: %s", level.c_str(), reason);
  DropStartedLevel(scene, level);
  if (CTarvaneGame* game = GetTarvaneGame(scene)) game->ReturnToMainMenu(scene);
  ShowMessageBox(scene, Translate("This arena could not be started."), "Ok", false);
}

void DropStartedLevel(qorScene* scene, const std::string& level) {
  // Without a current level the started one was never entered and can be unloaded; otherwise it is
  // left alone.
  if (!scene->GetLevel()) scene->RequestUnloadLevel(level.c_str());
  ShowWindow(scene, "LoadingBanner", false);
}

// Makes IsStarting false. m_startedLevel stays, since both callers use it next.
void CNewGameWindow::StopStarting() {
  pendingLevel.clear();
  boardPending = false;
  m_waited = 0.0f;
}

void CNewGameWindow::GiveUp(qorScene* scene, const char* reason) {
  StopStarting();
  AbandonStart(scene, m_startedLevel, reason);
}

// Unlike GiveUp it shows no message and does not go to the menu; that is left to the caller. With
// no start under way it does nothing.
void CNewGameWindow::CancelStart(qorScene* scene) {
  if (!IsStarting()) return;
  StopStarting();
  DropStartedLevel(scene, m_startedLevel);
}
