#include "frontend/CGameMenuWindow.h"

#include <cstring>

#include "core/CComboMap.h"
#include "core/qorScene.h"
#include "frontend/CGUISlider.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/GUIBuilder.h"
#include "frontend/GameOptions.h"
#include "frontend/Localization.h"
#include "gui/CGUIMenuItem.h"

CGameMenuWindow::CGameMenuWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - 150,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 80, 300, 160, "GameMenu") {
  SetCentredRows(this, 4, 4);
  AddLabel(m_controls, this, 0, 0, 275, 20, Translate("Options"), kTitleLook);
  AddSeparator(m_controls, this, scene, 160);
  AddCheckboxRow(scene, "AUTOMATICCAMERA", "Automatic camera", ReadOption(*scene, option::kAutomaticCamera));
  AddTextItem(m_controls, this, scene, 0, 0, 250, 20, Translate("Main Menu"));
  AddTextItem(m_controls, this, scene, 0, 0, 250, 20, Translate("Continue"));
}

void CGameMenuWindow::AddCheckboxRow(qorScene* scene, const char* box, const char* label, bool checked) {
  CGUIWindow* row = AddPanel(m_controls, this, 0, 0, 230, 20);
  AddCheckbox(m_controls, row, scene, 0, 0, box, checked);
  const char* text = Translate(label);
  AddLabel(m_controls, row, 25, 0, 10 * static_cast<int32_t>(std::strlen(text) + 1), 17, text, {12, 15, 10, 9});
}

bool CGameMenuWindow::IsTicked(const char* box) {
  auto* item = dynamic_cast<CGUIMenuItem*>(FindByName(box));
  return !item || item->checked;
}

float CGameMenuWindow::GetDifficulty() {
  auto* slider = dynamic_cast<CGUISlider*>(FindByName("DIFFICULTY"));
  return slider ? slider->GetValue() : 0.5f;
}

void CGameMenuWindow::SetDifficulty(float value) {
  if (auto* slider = dynamic_cast<CGUISlider*>(FindByName("DIFFICULTY"))) slider->SetValue(value);
}

void CGameMenuWindow::ForgetBoard(const CChessBoard* gone) {
  if (board == gone) board = nullptr;
}

void CGameMenuWindow::Continue(qorScene* scene) {
  Hide(scene);
  scene->Resume();
}

bool CGameMenuWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick) {
    if (event.source == FindByName(Translate("Continue"))) {
      Continue(scene);
    } else if (event.source == FindByName(Translate("Main Menu"))) {
      Hide(scene);
      if (CTarvaneGame* game = GetTarvaneGame(scene)) game->ReturnToMainMenu(scene);
    }
  }
  return CGUIWindow::OnEvent(scene, event);
}

void CGameMenuWindow::Update(qorScene* scene) {
  CGUIWindow::Update(scene);
  CComboMap* combos = scene->GetCombos();
  if (visible && combos && combos->ComboDown(CComboMap::kQueryReleased | '~')) {
    Continue(scene);
    combos->ResetStates(CComboMap::kResetAll);
  }
}
