#pragma once
// "SaveGame": the saved games and a "New Saved Game" slot whose name the player types; the
// running game is saved as a PGN file in "Saved Games", after asking when the file exists.
#include <string>

#include "frontend/CSlotListWindow.h"


class CSaveGameWindow : public CSlotListWindow {
 public:
  explicit CSaveGameWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;

  void FillSlots(qorScene* scene);
  // Saves at once, or asks first when the file exists. A name that is no plain file name is
  // refused with a message and the window stays open.
  void SaveOrConfirm(qorScene* scene, const std::string& name);
  // False, with a message, when nothing is saved.
  bool SaveGame(qorScene* scene, const std::string& name);

 private:
  CGUITextItem* EditedSlot() const;
  void EditOnly(CGUITextItem* slot);
};
