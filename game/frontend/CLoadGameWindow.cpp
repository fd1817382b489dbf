/*
 * Lists the saved games and turns the chosen one into a running game over several frames. LoadGame
 * checks the file first, then asks for the empty level and sets pendingLevel and a delay. Update
 * counts the delay down and has StartLoadedLevel make the level; boardPending then keeps it
 * waiting for the board, which ConfigureBoard sets up. The header values and loadPath must stay as
 * they are from LoadGame until then. Refuse ends an attempt that fails after the switch.
 */
#include "frontend/CLoadGameWindow.h"

#include <algorithm>
#include <cmath>

#include "chess/CChessRecord.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "frontend/Arenas.h"
#include "frontend/CChatWindow.h"
#include "frontend/CChessBoardWindow.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CGameStatusWindow.h"
#include "frontend/CNewGameWindow.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/Difficulty.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "frontend/board/CChessBoard.h"
#include "gui/CMessageEngine.h"

CLoadGameWindow::CLoadGameWindow(qorScene* scene)
    : CSlotListWindow(scene, "LoadGame", Translate("Load Game"), "LOADGAMESLOTS", Translate("Load")) {}

void CLoadGameWindow::FillSlots(qorScene* scene) {
  // As check boxes the slots keep their choice in `checked`, which the Load button reads later.
  for (CGUITextItem* item : FillList(scene, SavedGameNames(), kLoadSlotTag)) item->checkable = true;
  FitList(scene);
  startDelay = 0.0f;
}

bool CLoadGameWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick) {
    if (event.source == cancelButton) {
      if (returnWindow) returnWindow->Show(scene);
      Hide(scene);
    } else if (visible && event.source == actionButton) {
      // The first ticked slot is loaded; with none ticked the button does nothing. After a refusal
      // the scene is not resumed and the list stays open for another choice.
      for (CGUITextItem* slot : Slots())
        if (slot->checked) {
          if (LoadGame(scene, slot->GetText())) scene->Resume();
          break;
        }
    } else if (visible && IsSlot(event, kLoadSlotTag) && m_controls.Owns(event.source)) {
      // Sets the clicked slot rather than toggling it, so a second click on it leaves it ticked
      // while the others are cleared.
      for (CGUITextItem* slot : Slots()) slot->checked = slot == event.source;
    }
  }
  return CGUIWindow::OnEvent(scene, event);
}

// Returns null for a file that can be loaded, otherwise the reason for the log.
const char* CLoadGameWindow::ReadHeader(const std::string& path, std::string& level) {
  std::string arena;
  // Reset first, so that nothing of a file read earlier remains.
  loadedDifficulty = 0.5f;
  loadedMode = 0;
  loadedWhiteTime = loadedDarkTime = 0.0f;
  if (!CChessRecord::ReadPgnHeader(path, &arena, &loadedMode, &loadedDifficulty, &loadedWhiteTime, &loadedDarkTime))
    return "the file cannot be read, or its header is cut";
  const int row = FindArenaByLevel(arena.c_str());
  if (row < 0) return "its arena is none of the game's";
  level = kArenas[row].level;
  // A range test: it holds only while the modes a saved game can have stand together in
  // ChessGameMode.
  if (loadedMode < kModePlayerWhite || loadedMode > kModePlayerBlack) return "its mode is none a saved game can have";
  if (!IsClock(loadedWhiteTime) || !IsClock(loadedDarkTime)) return "its clocks are out of range";
  // Clamping would let a NaN through, hence the separate test. A difficulty of 1.7 becomes 1 and
  // -3 becomes 0.
  loadedDifficulty = std::isnan(loadedDifficulty) ? 0.5f : std::clamp(loadedDifficulty, 0.0f, 1.0f);
  if (!CChessRecord::CheckPgnMoves(path)) return "its moves are not a whole legal game";
  return nullptr;
}

bool CLoadGameWindow::LoadGame(qorScene* scene, const std::string& name) {
  const std::string path = SavedGamePath(name);
  std::string level;
  // A slot names a file of "Saved Games" only; a name with a separator would reach beyond it.
  const char* reason = IsPlainFileName(name) ? ReadHeader(path, level) : "its name is no plain file name";
  if (reason) {
    LogMessage(scene->GetConsole(), "Failed to read %s: %s", path.c_str(), reason);
    ShowMessage(scene, false, Translate("Could not load the saved game."), 5, 5, 5.0f, 2, 0xFFFFFFFF, 24, 40, 20);
    return false;
  }
  // The refusals above leave the running game as it was; from here on it is given up.
  loadPath = path;
  if (CChessBoard* board = FindLevelBoard(scene)) board->DumpBoardToLog(scene);
  LogMessage(scene->GetConsole(), "PGN header loaded - arena: %s mode: %d diff: %f", level.c_str(), loadedMode,
             loadedDifficulty);
  Hide(scene);
  // pendingLevel is emptied once the level starts; m_startedLevel keeps the name for Refuse.
  pendingLevel = m_startedLevel = level;
  scene->RequestSwitchLevel("empty");
  if (CTarvaneGame* game = GetTarvaneGame(scene)) {
    game->SetFaderBlack();
    game->FadeOut();
  }
  ShowWindow(scene, "LoadingBanner", true);
  ClearGameStatus(scene);
  if (CLevel* current = scene->GetLevel()) scene->RequestUnloadLevel(current->GetBaseName().c_str());
  // Leaves the requested switch and unloading a second before StartLoadedLevel makes the new
  // level.
  startDelay = 1.0f;
  // A wait left from an earlier load must not set up a board with this file's values.
  boardPending = false;
  m_waited = 0.0f;
  return true;
}

void CLoadGameWindow::Update(qorScene* scene) {
  CGUIWindow::Update(scene);
  // Stands before the countdown, so a level started in this call has its board looked for at the
  // next update at the earliest.
  if (boardPending) {
    if (CChessBoard* board = FindLevelBoard(scene)) {
      ConfigureBoard(scene, board);
    } else if ((m_waited += scene->GetDT()) > CNewGameWindow::kBoardWait) {
      Refuse(scene, "its level made no chess board");
    }
  }
  if (pendingLevel.empty()) return;
  startDelay -= scene->GetDT();
  if (!(startDelay > 0.0f)) StartLoadedLevel(scene);
}

void CLoadGameWindow::StartLoadedLevel(qorScene* scene) {
  LogMessage(scene->GetConsole(), "Starting loaded game");
  if (!scene->LoadEmptyLevel(pendingLevel.c_str())) {
    Refuse(scene, "its level could not be made");
    return;
  }
  scene->RequestSwitchLevel(pendingLevel.c_str());
  boardPending = true;
  // An empty name stops Update from starting the level again.
  pendingLevel.clear();
  m_waited = 0.0f;
  EnterStartedGame(scene, false, loadedDifficulty);
}

void CLoadGameWindow::ConfigureBoard(qorScene* scene, CChessBoard* board) {
  SetEngineDifficulty(scene, loadedDifficulty);
  bool blackToMove = false;
  std::string unplayable;
  if (!CChessRecord::LoadPgnMoves(loadPath, &blackToMove, &unplayable) && !unplayable.empty())
    LogMessage(scene->GetConsole(), "%s: \"%s\" is no legal move; the game is loaded up to it", loadPath.c_str(),
               unplayable.c_str());
  board->SyncFigures(scene);
  // Read from the file and checked against the modes a saved game can have.
  board->SetGameMode(static_cast<ChessGameMode>(loadedMode));
  // With the player as White, an odd number of moves leaves Black to move and the computer is
  // asked at once; an even number waits for the player. A game of two players asks for no move.
  const bool computerToMove =
      (loadedMode == kModePlayerWhite && blackToMove) || (loadedMode == kModePlayerBlack && !blackToMove);
  if (computerToMove) board->RequestComputerMove(blackToMove ? chess::kBlack : chess::kWhite);
  LinkGameWindows(scene, board);
  // Comes after the linking, so that the saved times are the ones that stand.
  if (auto* status = FindGameWindow<CGameStatusWindow>(scene, "Game Status")) {
    status->whiteTime = loadedWhiteTime;
    status->blackTime = loadedDarkTime;
  }
  if (auto* chat = FindGameWindow<CChatWindow>(scene, "Chat")) chat->ClearHistory();
  // Left set, it would have the board set up again at each update.
  boardPending = false;
}

// Ends both waits, so Update does not try again. The name comes from m_startedLevel because
// pendingLevel is already empty when the board fails to appear.
void CLoadGameWindow::Refuse(qorScene* scene, const char* reason) {
  pendingLevel.clear();
  boardPending = false;
  AbandonStart(scene, m_startedLevel, reason);
}
