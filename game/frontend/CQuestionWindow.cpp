/*
 * Sizes, lays out and runs a window with two answers, leaving their meaning to the derived class.
 * The widths come first, worked out from the captions, because the frame's constructor needs them
 * before any control exists. The constructor then adds prompt, separator and buttons from top to
 * bottom, and OnEvent compares a clicked control with the two stored button pointers to call OnYes
 * or OnNo.
 */
#include "frontend/CQuestionWindow.h"

#include <algorithm>

#include "core/qorScene.h"
#include "frontend/CGUITextItem.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"

namespace {
constexpr int32_t kLeastRowWidth = 250, kButtonSpacing = 16;

// "Yes" and the other answer, each as wide as the window asks or its caption needs.
ButtonSpec YesButton() { return {Translate("Yes"), GrownButtonWidth(Translate("Yes"), 100)}; }
ButtonSpec NoButton(const Question& question) { return {question.no, GrownButtonWidth(question.no, question.noWidth)}; }

int32_t rowWidth(const Question& question) {
  return std::max(kLeastRowWidth, ButtonRowWidth({YesButton(), NoButton(question)}, kButtonSpacing));
}

int32_t windowWidth(const Question& question) { return WidthForButtonRow(question.width, rowWidth(question)); }
}  // namespace

// The viewport sizes are cast to signed before the subtraction, so a window wider than the screen
// gets a negative left edge instead of a huge one. 62 is half of 125 rounded down: on a screen 600
// high the top is at 300 - 62 = 238.
CQuestionWindow::CQuestionWindow(qorScene* scene, const Question& question)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - windowWidth(question) / 2,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 62, windowWidth(question), 125,
                      question.window) {
  SetCentredRows(this, 4, 4);
  TextLook look = kTitleLook;
  look.wrap = question.wrap;
  promptLabel = AddLabel(m_controls, this, 0, 0, question.textWidth, 20, question.text, look);
  AddSeparator(m_controls, this, scene, 160);
  // The buttons come back in the order of the specs, which the two indexes below rely on.
  const std::vector<CGUITextItem*> buttons = AddButtonRow(m_controls, this, scene, rowWidth(question), 38,
                                                          kButtonSpacing, kButtonSpacing, {YesButton(), NoButton(question)});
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
