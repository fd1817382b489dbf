#include "frontend/CQuitWindow.h"

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"

CQuitWindow::CQuitWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - 150,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 62, 300, 125, "Quit") {
  SetCentredRows(this, 4, 4);
  TextLook question = kTitleLook;
  question.wrap = true;
  AddLabel(m_controls, this, 0, 0, 275, 20, Translate("Are you sure ?"), question);
  AddSeparator(m_controls, this, scene, 160);
  AddButtonRow(m_controls, this, scene, 250, 38, 16, 16, {{Translate("Yes"), 100}, {Translate("No"), 100}});
}

bool CQuitWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick) {
    if (event.source == FindByName(Translate("Yes"))) {
      Hide(scene);
      scene->GetConsole()->Execute("exit", true, scene);
    } else if (event.source == FindByName(Translate("No"))) {
      Hide(scene);
      ShowInFront(scene, "MainMenu");
    }
  }
  return CGUIWindow::OnEvent(scene, event);
}
