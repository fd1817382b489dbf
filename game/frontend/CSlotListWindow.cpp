/*
 * Provides the list, layout and file naming that the save and load windows build on. The
 * constructor makes an empty list and the button row; a derived window then calls FillList to
 * create one tagged item per name and FitList to size the list and the window round them.
 * SavedGameNames and SavedGamePath are a pair: a name is listed only if its path leads back to the
 * file it was read from. IsPlainFileName guards both the names found on disk and those typed by
 * the player.
 */
#include "frontend/CSlotListWindow.h"

#include <string_view>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/CGUIBorder.h"
#include "frontend/CGUITextItem.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"
#include "platform/PathResolver.h"
#include "platform/win32/FileSearch.h"

// The address serves as the id, not the text, so each tag must stay a single object shared by all
// who compare it.
const char kSaveSlotTag[] = "CTarvaneSaveSlot";
const char kLoadSlotTag[] = "CTarvaneLoadSlot";

namespace {
// Counted in bytes, without the folder and the extension.
constexpr size_t kNameLimit = 200;
constexpr int32_t kListWidth = 230, kListLimit = 150;
// A slot's height and the spacing below it.
constexpr int32_t kSlotHeight = 17, kSlotPitch = kSlotHeight + 4;
constexpr int32_t kButtonSpacing = 8;

// Save or Load, then Cancel.
ButtonSpec ActionButton(const char* action) { return {action, GrownButtonWidth(action, 100)}; }
ButtonSpec CancelButton() { return {Translate("Cancel"), ButtonWidth(Translate("Cancel"))}; }

int32_t rowWidth(const char* action) { return ButtonRowWidth({ActionButton(action), CancelButton()}, kButtonSpacing); }

int32_t windowWidth(const char* action) { return WidthForButtonRow(300, rowWidth(action)); }
}  // namespace

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > kNameLimit) return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  // Unsigned, so that bytes above 127 pass the control character test: 0xE9 is 233 here, but as a
  // signed char it would be -23 and count as below 32.
  for (unsigned char c : name)
    if (c < 32 || c == 127 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  return true;
}

// The height of 350, and the 175 that is half of it, hold only until FitList measures the rows,
// then resizes and centres the window again.
CSlotListWindow::CSlotListWindow(qorScene* scene, const char* windowName, const char* title, const char* listName,
                                 const char* action)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - windowWidth(action) / 2,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 175, windowWidth(action), 350,
                      windowName) {
  SetCentredRows(this, 4, 4);
  AddLabel(m_controls, this, 0, 0, 275, 20, title, kTitleLook);
  AddSeparator(m_controls, this, scene, 160);
  slots = m_controls.Add(this, new CGUIBorder(scene, 0, 0, kListWidth, 20, listName));
  slots->SetBackColor(0);
  slots->SetTitleBar(false);
  slots->SetOpaque(true);
  SetCentredRows(slots, 4, 4);
  slots->SetScrollVertical(true);
  AddSeparator(m_controls, this, scene, 160);
  const std::vector<CGUITextItem*> buttons = AddButtonRow(m_controls, this, scene, rowWidth(action), 20, kButtonSpacing,
                                                          0, {ActionButton(action), CancelButton()});
  actionButton = buttons[0];
  cancelButton = buttons[1];
}

void CSlotListWindow::OnWheelUp(int32_t, int32_t) {
  // One row is 17 + 4 = 21, so each call moves the list by exactly one slot.
  if (visible) slots->ScrollBy(-kSlotPitch);
}

void CSlotListWindow::OnWheelDown(int32_t, int32_t) {
  if (visible) slots->ScrollBy(kSlotPitch);
}

std::string CSlotListWindow::SavedGamePath(const std::string& name) { return "Saved Games\\" + name + ".pgn"; }

std::vector<std::string> CSlotListWindow::SavedGameNames() {
  std::vector<std::string> names;
  WIN32_FIND_DATA found;
  HANDLE search = FindFirstFile("Saved Games\\*.pgn", &found);
  // A missing folder ends here too, and gives an empty list rather than an error.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Cut at the last dot, so "a.b.pgn" is listed as "a.b".
    const std::string file = found.cFileName, name = file.substr(0, file.rfind('.'));
    // The slot's path spells the extension ".pgn": "A.PGN" beside "a.pgn" would open that one.
    const bool opensItself = ResolvePath(SavedGamePath(name)) == ResolvePath("Saved Games\\" + file);
    // A folder whose name ends in ".pgn" also matches the search pattern and is left out here.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPlainFileName(name) && opensItself)
      names.push_back(name);
  } while (FindNextFile(search, &found));
  FindClose(search);
  return names;
}

std::vector<CGUITextItem*> CSlotListWindow::FillList(qorScene* scene, const std::vector<std::string>& names,
                                                     const char* tag) {
  // The old rows are deleted here, so item pointers kept from an earlier FillList or Slots call
  // must not be used afterwards.
  m_controls.DeleteChildren(slots);
  std::vector<CGUITextItem*> items;
  for (const std::string& name : names) {
    CGUITextItem* item = AddTextItem(m_controls, slots, scene, 0, 15, 220, kSlotHeight, name.c_str(), {12, 15, 10});
    item->id = reinterpret_cast<intptr_t>(tag);
    item->textIsName = false;
    scene->GetConsole()->AddKeyListener(item);
    items.push_back(item);
  }
  return items;
}

void CSlotListWindow::FitList(qorScene* scene) {
  slots->SetSize(kListWidth, 4096);  // room to measure every row
  slots->LayoutChildren();
  // A content height of 90 gives a list 90 high without a bar; 300 gives a list 150 high with one.
  const bool scrolled = slots->contentHeight > kListLimit;
  slots->SetSize(kListWidth, scrolled ? kListLimit : slots->contentHeight);
  slots->SetScrollBar(scrolled);
  // The position lies far beyond the end of a list 150 high, to bring the last row into view; in
  // the save window that is the slot for a new game.
  if (scrolled) slots->scrollThumb.SetPos(slots->scrollThumb.x, 4096);
  // Laid out again only now that the list has its final size, because the window's height is taken
  // from contentHeight below.
  LayoutChildren();
  const D3DVIEWPORT8& viewport = scene->GetViewport();
  SetSize(width, contentHeight + 32);
  // Placed after SetSize, since the centring uses the new height.
  SetPos(static_cast<int32_t>(viewport.Width) / 2 - width / 2, static_cast<int32_t>(viewport.Height) / 2 - height / 2);
}

std::vector<CGUITextItem*> CSlotListWindow::Slots() const {
  std::vector<CGUITextItem*> items;
  for (CGUIObject* child : slots->children)
    if (auto* item = dynamic_cast<CGUITextItem*>(child)) items.push_back(item);
  return items;
}
