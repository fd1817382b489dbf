#pragma once
// "EndGame": asks before a running game is abandoned for the main menu.
#include "frontend/CGUIFrameWindow.h"

class CEndGameWindow : public CGUIFrameWindow {
 public:
  explicit CEndGameWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
};

// The window is as wide as its question needs.
int32_t EndGameWidth(const char* question);
