#pragma once
// The window "Captured": so far the link the 2D board gives it.
#include "frontend/CGUIFrameWindow.h"

class CChessBoardWindow;

class CCapturedWindow : public CGUIFrameWindow {
 public:
  explicit CCapturedWindow(qorScene* scene);

  CChessBoardWindow* chessBoardWindow = nullptr;
};
