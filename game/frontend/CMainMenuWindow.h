#pragma once
// "MainMenu": the first window a player sees and the hub every other window is opened from.
// Built once; a change of "NoOnline" or "Position" shows at the next start.
#include "frontend/CGUIFrameWindow.h"

class CMainMenuWindow : public CGUIFrameWindow {
 public:
  explicit CMainMenuWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;

 private:
  void Open(qorScene* scene, const char* item);
};

// Where the menu stands on a viewport of the size: "Position" 2 puts it to the right.
POINT MainMenuPlace(int32_t viewportWidth, int32_t viewportHeight, int32_t position);
