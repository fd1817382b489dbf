#include "editor/CEditorSaveDialog.h"

#include <cctype>

#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/qorScene.h"
#include "editor/CGridEditor.h"
#include "editor/EditorControls.h"
#include "gui/CGUILabel.h"
#include "platform/win32/VirtualKeys.h"

CEditorSaveDialog::CEditorSaveDialog(qorScene* scene, int32_t left, int32_t top, int32_t w, int32_t h,
                                     const char* caption)
    : CGUIWindow(left, top, w, h, caption), m_scene(scene) {
  StyleEditorDialog(*this);
  const EditorScreen screen(w, h);
  CTexture* font = LoadEditorFont(scene);
  titleLabel = MakeDialogLabel(screen, 70, 120, 400, 35, "ENTER MAP NAME:", CGUILabel::kAlignRight, 0x32FFB000,
                               false, font);
  nameLabel = MakeDialogLabel(screen, 120, 180, 400, 35, "", CGUILabel::kAlignLeft, 0x64000000, true, font);
  AddChild(titleLabel);
  AddChild(nameLabel);
  SetHidden();
}

CEditorSaveDialog::~CEditorSaveDialog() {
  delete titleLabel;
  delete nameLabel;
}

void CEditorSaveDialog::Show(qorScene* scene) {
  if (CConsole* console = scene ? scene->GetConsole() : nullptr) console->AddKeyListener(this);
  name.clear();
  nameLabel->text.clear();
  CGUIWindow::Show(scene);
}

void CEditorSaveDialog::Hide(qorScene* scene) {
  if (CConsole* console = scene ? scene->GetConsole() : nullptr) console->RemoveKeyListener(this);
  CGUIWindow::Hide(scene);
}

void CEditorSaveDialog::OnChar(int32_t character, int32_t) {
  if (character < 0 || character > 127 || !std::isalnum(character) || name.size() >= kMaxName) return;
  name.push_back(static_cast<char>(std::toupper(character)));
  nameLabel->text = name;
}

void CEditorSaveDialog::OnKeyDown(int32_t virtualKey, int32_t, int32_t, bool) {
  if (virtualKey == VK_BACK && !name.empty()) {
    name.pop_back();
    nameLabel->text = name;
  } else if (virtualKey == VK_RETURN && editor && editor->SaveMap(name.c_str())) {
    ReturnToEditor();
  }
}

void CEditorSaveDialog::ReturnToEditor() {
  Hide(m_scene);
  if (editor) editor->Show(m_scene);
}

void CEditorSaveDialog::Update(qorScene* scene) {
  if (visible && IsMenuKeyHeld(scene)) {
    ReturnToEditor();
    scene->GetCombos()->ResetStates(CComboMap::kResetAll);
  }
  CGUIWindow::Update(scene);
}
