#pragma once
// The look the save and load windows share: a title, a list of the saved games in the "Saved
// Games" folder and a row of two buttons. A slot shows a file's name without its extension; the
// name is the player's, so no lookup by name finds a slot, and the buttons are known by pointer.
#include <string>
#include <vector>

#include "frontend/CGUIFrameWindow.h"

class CGUIBorder;
class CGUITextItem;

// The ids of the save and the load slots: these tags' addresses.
extern const char kSaveSlotTag[];
extern const char kLoadSlotTag[];

// A slot's name may become a file name only when it cannot lead anywhere else: not empty, no
// separators, wildcards or device punctuation, no control characters, and not ending in a dot or
// a blank.
bool IsPlainFileName(const std::string& name);

class CSlotListWindow : public CGUIFrameWindow {
 public:
  CSlotListWindow(qorScene* scene, const char* windowName, const char* title, const char* listName,
                  const char* action);
  // The wheel scrolls the list a row at a time, wherever the cursor is: the window has the game's
  // attention while it is open.
  void OnWheelUp(int32_t, int32_t) override;
  void OnWheelDown(int32_t, int32_t) override;

  // The saved games' names, in the order the folder search gives them: the files whose names
  // are plain file names, so each slot saves and loads the file it shows.
  static std::vector<std::string> SavedGameNames();
  // "Saved Games\" + name + ".pgn".
  static std::string SavedGamePath(const std::string& name);

  CGUIBorder* slots = nullptr;
  CGUITextItem* actionButton = nullptr;  // "Save" or "Load"
  CGUITextItem* cancelButton = nullptr;

 protected:
  // The list filled anew, each row an item carrying the tag; the rows it had are deleted.
  std::vector<CGUITextItem*> FillList(qorScene* scene, const std::vector<std::string>& names, const char* tag);
  // The list no more than 150 high, its end in view; the window fitted and centred.
  void FitList(qorScene* scene);
  std::vector<CGUITextItem*> Slots() const;
  bool IsSlot(const GUIEvent& event, const char* tag) const { return event.id == reinterpret_cast<intptr_t>(tag); }
};
