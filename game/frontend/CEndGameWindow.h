#pragma once
// "EndGame": asks before a running game is abandoned for the main menu.
#include "frontend/CQuestionWindow.h"

class CEndGameWindow : public CQuestionWindow {
 public:
  explicit CEndGameWindow(qorScene* scene);

 protected:
  void OnYes(qorScene* scene) override;
  void OnNo(qorScene* scene) override;
};

// The window is as wide as its question needs.
int32_t EndGameWidth(const char* question);
