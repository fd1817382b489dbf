/*
 * Shows one message with one button and holds the scene paused until it is closed. A single box is
 * found by name and reused: ShowMessageBox fills and opens it, and a click on the button or
 * HideMessageBox closes it and resumes the scene. The choice to return to the menu is stored on
 * opening, because the click arrives in a later event.
 */
#include "frontend/CTarvaneErrorMessage.h"

#include "core/qorScene.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIManager.h"

namespace {
constexpr int32_t kWidth = 400;
constexpr int32_t kFrameHeight = 80;  // around the message: title band, separator, button
}  // namespace

// 200 and 90 are the halves of the starting width and height, so they must change together with
// those.
CTarvaneErrorMessage::CTarvaneErrorMessage(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - 200,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 90, kWidth, 180,
                      "CTarvaneErrorMessage") {
  SetCentredRows(this, 4, 4);
  TextLook look = kTitleLook;
  look.wrap = true;
  message = AddLabel(m_controls, this, 0, 0, 375, 100, "Message", look);
  AddSeparator(m_controls, this, scene, 160);
  button = AddTextItem(m_controls, this, scene, 0, 0, 320, 25, Translate("Ok"));
}

void CTarvaneErrorMessage::Open(qorScene* scene, const char* text, const char* buttonCaption, bool backToMenu) {
  scene->Pause();
  scene->GetGUIManager()->BringToFront(this);
  Show(scene);
  returnToMenu = backToMenu;
  message->text = message->name = text ? text : "";
  button->SetText(buttonCaption ? Translate(buttonCaption) : "");
  // The height must be fitted before the window is sized from it: a message 60 high gives a window
  // of 80 + 60 = 140.
  message->FitHeightToText(scene);
  SetSize(width, kFrameHeight + message->height);
}

bool CTarvaneErrorMessage::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick && event.source == button) {
    scene->Resume();
    Hide(scene);
    if (returnToMenu)
      if (CTarvaneGame* game = GetTarvaneGame(scene)) game->ReturnToMainMenu(scene);
  }
  return CGUIWindow::OnEvent(scene, event);
}

// Does nothing when the box has not been built.
void ShowMessageBox(qorScene* scene, const char* text, const char* buttonCaption, bool returnToMenu) {
  if (auto* box = FindGameWindow<CTarvaneErrorMessage>(scene, "CTarvaneErrorMessage"))
    box->Open(scene, text, buttonCaption, returnToMenu);
}

// Closes the box without its button, so returnToMenu is not acted on.
void HideMessageBox(qorScene* scene) {
  ShowWindow(scene, "CTarvaneErrorMessage", false);
  scene->Resume();
}
