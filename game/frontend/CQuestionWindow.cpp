#include "frontend/CQuestionWindow.h"

#include "core/qorScene.h"
#include "frontend/CGUITextItem.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"

CQuestionWindow::CQuestionWindow(qorScene* scene, const Question& question)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - question.width / 2,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 62, question.width, 125,
                      question.window) {
  SetCentredRows(this, 4, 4);
  TextLook look = kTitleLook;
  look.wrap = question.wrap;
  promptLabel = AddLabel(m_controls, this, 0, 0, question.textWidth, 20, question.text, look);
  AddSeparator(m_controls, this, scene, 160);
  const std::vector<CGUITextItem*> buttons = AddButtonRow(m_controls, this, scene, 250, 38, 16, 16,
                                                          {{Translate("Yes"), 100}, {question.no, question.noWidth}});
  yesButton = buttons[0];
  noButton = buttons[1];
}

bool CQuestionWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick) {
    if (event.source == yesButton)
      OnYes(scene);
    else if (event.source == noButton)
      OnNo(scene);
  }
  return CGUIWindow::OnEvent(scene, event);
}
