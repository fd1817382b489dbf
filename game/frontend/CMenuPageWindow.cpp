/*
 * Centres a 300 by 110 window on the viewport with a title and a Back item; a click on Back hides
 * the window and shows the main menu in front.
 */
#include "frontend/CMenuPageWindow.h"

#include "core/qorScene.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"

namespace {
constexpr int32_t kWidth = 300, kHeight = 110;
}

CMenuPageWindow::CMenuPageWindow(qorScene* scene, const char* windowName, const char* title)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - kWidth / 2,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - kHeight / 2, kWidth, kHeight,
                      windowName) {
  SetCentredRows(this, 4, 4);
  AddLabel(m_controls, this, 0, 0, 275, 20, Translate(title), kTitleLook);
  AddSeparator(m_controls, this, scene, 160);
  AddTextItem(m_controls, this, scene, 0, 0, 100, 20, Translate("Back"));
}

bool CMenuPageWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  // The item is looked up by its translated text, so this must stay the same string the
  // constructor passes.
  if (event.code == kGUIEventClick && event.source == FindByName(Translate("Back"))) {
    Hide(scene);
    ShowInFront(scene, "MainMenu");
  }
  return CGUIWindow::OnEvent(scene, event);
}
