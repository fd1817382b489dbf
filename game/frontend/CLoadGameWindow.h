#pragma once
// "LoadGame": so far only the window the main menu opens, with the way back.
#include "frontend/CMenuPageWindow.h"

class CLoadGameWindow : public CMenuPageWindow {
 public:
  explicit CLoadGameWindow(qorScene* scene) : CMenuPageWindow(scene, "LoadGame", "Load Game") {}
  // The saved games of the "Saved Games" folder as the list's slots.
  void FillSlots(qorScene*) {}

  CGUIObject* returnWindow = nullptr;
};
