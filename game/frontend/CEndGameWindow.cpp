#include "frontend/CEndGameWindow.h"

#include <cstring>

#include "core/qorScene.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"

int32_t EndGameWidth(const char* question) { return 13 * (static_cast<int32_t>(std::strlen(question)) + 2) + 50; }

CEndGameWindow::CEndGameWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - EndGameWidth(Translate("Quit to Main Menu ?")) / 2,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 62,
                      EndGameWidth(Translate("Quit to Main Menu ?")), 125, "EndGame") {
  SetCentredRows(this, 4, 4);
  const char* question = Translate("Quit to Main Menu ?");
  AddLabel(m_controls, this, 0, 0, width - 50, 20, question, kTitleLook);
  AddSeparator(m_controls, this, scene, 160);
  AddButtonRow(m_controls, this, scene, 250, 38, 16, 16, {{Translate("Yes"), 100}, {Translate("No"), 100}});
}

bool CEndGameWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick) {
    if (event.source == FindByName(Translate("Yes"))) {
      Hide(scene);
      if (CTarvaneGame* game = GetTarvaneGame(scene)) game->ReturnToMainMenu(scene);
    } else if (event.source == FindByName(Translate("No"))) {
      Hide(scene);
      ShowWindow(scene, "GameMenu", true);
    }
  }
  return CGUIWindow::OnEvent(scene, event);
}
