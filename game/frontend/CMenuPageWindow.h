#pragma once
// A window reached from the main menu that, so far, offers only its title and the way back.
#include "frontend/CGUIFrameWindow.h"

class CMenuPageWindow : public CGUIFrameWindow {
 public:
  // Centred on the viewport; `title` is translated here.
  CMenuPageWindow(qorScene* scene, const char* windowName, const char* title);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
};
