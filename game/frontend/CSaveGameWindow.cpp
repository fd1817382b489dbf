/*
 * Saves the running game under a name the player picks or types. FillSlots lists the existing
 * saves plus one new slot that is already being edited; a click on another slot moves the editing
 * there. The action button or a finished edit passes the edited text to SaveOrConfirm, which
 * refuses a bad name, saves at once when no such file is found, and otherwise leaves the decision
 * to the overwrite window. SaveGame collects the state from level, board, menu and status window
 * and writes the file.
 */
#include "frontend/CSaveGameWindow.h"

#include <cstdio>

#include "chess/CChessRecord.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/qorScene.h"
#include "frontend/CGUIBorder.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CGameMenuWindow.h"
#include "frontend/CGameStatusWindow.h"
#include "frontend/CNewGameWindow.h"
#include "frontend/COverwriteWindow.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "frontend/board/CChessBoard.h"
#include "gui/CMessageEngine.h"
#include "platform/crt/CrtFile.h"
#include "platform/win32/Directories.h"

namespace {
void say(qorScene* scene, const char* text) {
  ShowMessage(scene, false, text, 5, 5, 5.0f, 2, 0xFFFFFFFF, 24, 40, 20);
}

bool fileExists(const std::string& path) {
  FILE* file = crt::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}
}  // namespace

CSaveGameWindow::CSaveGameWindow(qorScene* scene)
    : CSlotListWindow(scene, "SaveGame", Translate("Save Game"), "SAVEGAMESLOTS", Translate("Save")) {}

void CSaveGameWindow::FillSlots(qorScene* scene) {
  std::vector<std::string> names = SavedGameNames();
  // Added even when no save was found, so the list has at least one row and items.back() below is
  // valid.
  names.push_back(Translate("New Saved Game"));
  std::vector<CGUITextItem*> items = FillList(scene, names, kSaveSlotTag);
  slots->LayoutChildren();
  items.back()->placeholder = true;
  items.back()->BeginEdit();
  FitList(scene);
}

CGUITextItem* CSaveGameWindow::EditedSlot() const {
  for (CGUITextItem* slot : Slots())
    if (slot->editing) return slot;
  return nullptr;
}

// The other slots leave editing first, so one slot at most is being edited. EditedSlot depends on
// this, as it returns the first it finds.
void CSaveGameWindow::EditOnly(CGUITextItem* slot) {
  for (CGUITextItem* other : Slots())
    if (other != slot) other->CancelEdit();
  slot->BeginEdit();
}

bool CSaveGameWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  auto* slot = dynamic_cast<CGUITextItem*>(event.source);
  // The tag tells a save slot from a load slot, and the ownership check limits the handling to
  // rows of this window.
  const bool ownSlot = slot && visible && IsSlot(event, kSaveSlotTag) && m_controls.Owns(slot);
  if (event.code == kGUIEventClick && event.source == cancelButton) {
    // Without an in-game menu to go back to, Cancel leaves this window open.
    if (GetGUI(scene)->FindWindow("GameMenu")) {
      ShowWindow(scene, "GameMenu", true);
      Hide(scene);
    }
  } else if (event.code == kGUIEventClick && visible && event.source == actionButton) {
    if (CGUITextItem* edited = EditedSlot()) SaveOrConfirm(scene, edited->GetText());
  } else if (event.code == kGUIEventClick && ownSlot) {
    EditOnly(slot);
  } else if (event.code == kGUIEventEditEnded && ownSlot) {
    // Editing is taken up again before the save is tried: if the name is refused, the window stays
    // open and the action button can still find this slot through EditedSlot.
    slot->BeginEdit();
    SaveOrConfirm(scene, slot->GetText());
  }
  return CGUIWindow::OnEvent(scene, event);
}

void CSaveGameWindow::SaveOrConfirm(qorScene* scene, const std::string& name) {
  if (!IsPlainFileName(name)) {
    say(scene, Translate("Invalid name"));
    return;
  }
  // Hidden only after the name is accepted. SaveGame shows the window again if the writing fails.
  Hide(scene);
  if (!fileExists(SavedGamePath(name))) {
    if (SaveGame(scene, name)) scene->Resume();
    return;
  }
  // The overwrite window is made the first time it is needed, then found by name and used again.
  auto* overwrite = FindGameWindow<COverwriteWindow>(scene, "Overwrite");
  if (!overwrite) {
    overwrite = new COverwriteWindow(scene);
    GetGUI(scene)->AddWindow(overwrite);
  }
  overwrite->Ask(scene, name);
}

// There are three ways out. With nothing to save the scene is resumed here; after a failed write
// the window comes back and the scene is not resumed; after a success the caller resumes it.
bool CSaveGameWindow::SaveGame(qorScene* scene, const std::string& name) {
  LogMessage(scene->GetConsole(), TranslateFormat("Saving game: %s"), name.c_str());
  CLevel* level = scene->GetLevel();
  CChessBoard* board = FindLevelBoard(scene);
  if (!level || !board || CChessRecord::GetMoves().empty()) {
    say(scene, Translate("Nothing to save yet."));
    scene->Resume();
    return false;
  }
  // The result is not looked at, because the call also fails when the folder already exists.
  CreateDirectory("Saved Games", nullptr);
  auto* menu = FindGameWindow<CGameMenuWindow>(scene, "GameMenu");
  auto* status = FindGameWindow<CGameStatusWindow>(scene, "Game Status");
  const std::string path = SavedGamePath(name);
  // A failed save leaves the earlier one whole.
  const bool saved =
      CChessRecord::SavePgn(path, level->GetName(), board->GetGameMode(), menu ? menu->GetDifficulty() : 0.5f,
                            status ? status->whiteTime : 0.0f, status ? status->blackTime : 0.0f);
  if (!saved) {
    LogMessage(scene->GetConsole(), "The game could not be saved to %s", path.c_str());
    say(scene, Translate("The game could not be saved."));
    ShowInFront(scene, "SaveGame");
  }
  return saved;
}
