#pragma once
// "Quit": asks before the program ends.
#include "frontend/CQuestionWindow.h"

class CQuitWindow : public CQuestionWindow {
 public:
  explicit CQuitWindow(qorScene* scene);

 protected:
  void OnYes(qorScene* scene) override;
  void OnNo(qorScene* scene) override;
};
