#pragma once
// "CTarvaneErrorMessage": the front end's message box, one text and one button. It pauses the
// scene while it shows; its button can take the player back to the main menu.
#include "frontend/CGUIFrameWindow.h"

class CGUILabel;
class CGUITextItem;

class CTarvaneErrorMessage : public CGUIFrameWindow {
 public:
  explicit CTarvaneErrorMessage(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;

  // The text shown as it stands; the window grows with it. The button's caption is translated
  // here, so callers pass "Ok" as it is (a caption already translated reads the same again).
  void Open(qorScene* scene, const char* text, const char* buttonCaption, bool returnToMenu);

  bool returnToMenu = true;
  CGUILabel* message = nullptr;
  CGUITextItem* button = nullptr;
};

void ShowMessageBox(qorScene* scene, const char* text, const char* buttonCaption, bool returnToMenu);
void HideMessageBox(qorScene* scene);
