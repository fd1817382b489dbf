#pragma once
// "Quit": asks before the program ends.
#include "frontend/CGUIFrameWindow.h"

class CQuitWindow : public CGUIFrameWindow {
 public:
  explicit CQuitWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
};
