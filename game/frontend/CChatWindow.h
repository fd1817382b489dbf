#pragma once
// "Chat": the lines the two players exchanged during a network game.
#include "frontend/CGUIFrameWindow.h"

class CGUIBorder;

class CChatWindow : public CGUIFrameWindow {
 public:
  explicit CChatWindow(qorScene* scene);

  // Shows the window and appends the text as it stands, never as a format.
  void AddLine(qorScene* scene, const char* text, D3DCOLOR colour);
  // The history's lines go; called when a game starts.
  void ClearHistory();
  size_t GetLineCount() const;

  CGUIBorder* history = nullptr;
};
