#include "frontend/COverwriteWindow.h"

#include <cstdio>
#include <cstring>

#include "core/qorScene.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CSaveGameWindow.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "gui/CGUILabel.h"

COverwriteWindow::COverwriteWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - 150,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 62, 300, 125, "Overwrite") {
  SetCentredRows(this, 4, 4);
  TextLook prompt = kTitleLook;
  prompt.wrap = true;
  promptLabel = AddLabel(m_controls, this, 0, 0, 275, 20, Translate("Would you like to overwrite existing game ?"), prompt);
  AddSeparator(m_controls, this, scene, 160);
  const char* cancel = Translate("Cancel");
  const auto c = static_cast<int32_t>(14 * (std::strlen(cancel) + 1));
  const std::vector<CGUITextItem*> buttons =
      AddButtonRow(m_controls, this, scene, 250, 38, 16, 16, {{Translate("Yes"), 100}, {cancel, c}});
  yesButton = buttons[0];
  cancelButton = buttons[1];
}

void COverwriteWindow::Ask(qorScene* scene, const std::string& name) {
  ShowInFront(scene, "Overwrite");
  char prompt[256];
  std::snprintf(prompt, sizeof prompt, "%s  '%s' ?", Translate("Would you like to overwrite existing game"), name.c_str());
  promptLabel->text = prompt;
  fileName = name;
  promptLabel->FitHeightToText(scene);
  LayoutChildren();
  SetSize(width, contentHeight + 32);
}

bool COverwriteWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick) {
    if (event.source == yesButton) {
      if (auto* save = FindGameWindow<CSaveGameWindow>(scene, "SaveGame")) {
        Hide(scene);
        if (save->SaveGame(scene, fileName)) scene->Resume();
      }
    } else if (event.source == cancelButton) {
      Hide(scene);
      ShowWindow(scene, "SaveGame", true);
    }
  }
  return CGUIWindow::OnEvent(scene, event);
}
