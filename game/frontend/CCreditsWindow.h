#pragma once
// "CreditsWindow": the credits over the whole screen, headings in green and the credited below
// each, and the way back to the main menu (Back or the menu key).
#include "frontend/OwnedControls.h"
#include "gui/CGUIWindow.h"

class CCreditsWindow : public CGUIWindow {
 public:
  explicit CCreditsWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // The menu key does what Back does.
  void Update(qorScene* scene) override;

 private:
  void Back(qorScene* scene);

  OwnedControls m_controls;
};

// The credits, each translated before it is shown; "#" starts a heading, an empty entry is a
// blank line.
extern const char* const kCreditsTable[28];
