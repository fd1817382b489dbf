#include "editor/CEditorLoadDialog.h"

#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/qorScene.h"
#include "editor/CGridEditor.h"
#include "editor/EditorControls.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIMenuItem.h"

CEditorLoadDialog::CEditorLoadDialog(qorScene* scene, int32_t left, int32_t top, int32_t w, int32_t h,
                                     const char* caption)
    : CGUIWindow(left, top, w, h, caption) {
  StyleEditorDialog(*this);
  const EditorScreen screen(w, h);
  CTexture* font = LoadEditorFont(scene);
  titleLabel =
      MakeDialogLabel(screen, 40, 120, 400, 35, "LIST MAPS:", CGUILabel::kAlignRight, 0x32FFB000, false, font);
  AddChild(titleLabel);
  for (int row = 0; row < kRows; ++row) {
    rows[row] = MakeDialogLabel(screen, 120, 180.0f + 45.0f * static_cast<float>(row), 400, 35, "",
                                CGUILabel::kAlignLeft, 0xFF000000, false, font);
    rows[row]->SetHoverHighlight(true);
    AddChild(rows[row]);
  }
  upButton = MakeEditorButton(screen, 550, 155, 40, 30, ">", 40, 30, 25, font);
  downButton = MakeEditorButton(screen, 550, 345, 40, 30, ">", 40, 30, 25, font);
  AddChild(upButton);
  AddChild(downButton);
  SetHidden();
}

CEditorLoadDialog::~CEditorLoadDialog() {
  for (CGUILabel* row : rows) delete row;
  delete titleLabel;
  delete upButton;
  delete downButton;
}

void CEditorLoadDialog::Show(qorScene* scene) {
  firstShown = 0;
  entries = ScanEditorMaps();
  FillRows();
  if (CConsole* console = scene ? scene->GetConsole() : nullptr) console->AddKeyListener(this);
  CGUIWindow::Show(scene);
}

void CEditorLoadDialog::Hide(qorScene* scene) {
  if (CConsole* console = scene ? scene->GetConsole() : nullptr) console->RemoveKeyListener(this);
  CGUIWindow::Hide(scene);
}

void CEditorLoadDialog::FillRows() {
  for (int row = 0; row < kRows; ++row) {
    const size_t entry = static_cast<size_t>(firstShown + row);
    const bool shown = entry < entries.size();
    rows[row]->text = shown ? entries[entry].title : "";
    rows[row]->visible = shown;
  }
}

bool CEditorLoadDialog::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick) {
    const auto count = static_cast<int32_t>(entries.size());
    if (event.source == upButton && firstShown > 0) --firstShown;
    if (event.source == downButton && count >= kRows + 1 && firstShown < count - kRows) ++firstShown;
    if (event.source == upButton || event.source == downButton) FillRows();
    for (int row = 0; row < kRows; ++row) {
      if (event.source != rows[row] || !rows[row]->visible || !editor) continue;
      if (editor->LoadMap(entries[static_cast<size_t>(firstShown + row)].path.c_str())) ReturnToEditor(scene);
      break;
    }
  }
  return CGUIWindow::OnEvent(scene, event);
}

void CEditorLoadDialog::ReturnToEditor(qorScene* scene) {
  Hide(scene);
  if (editor) editor->Show(scene);
}

void CEditorLoadDialog::Update(qorScene* scene) {
  if (visible && IsMenuKeyHeld(scene)) {
    ReturnToEditor(scene);
    scene->GetCombos()->ResetStates(CComboMap::kResetAll);
  }
  CGUIWindow::Update(scene);
}
