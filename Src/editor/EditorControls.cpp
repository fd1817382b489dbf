#include "editor/EditorControls.h"

#include "core/CComboMap.h"
#include "core/qorScene.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIMenuItem.h"
#include "gui/CGUIWindow.h"

namespace {
constexpr D3DCOLOR kEditorYellow = 0xFFE1FF00;
}  // namespace

CTexture* LoadEditorFont(qorScene* scene) {
  scene->LoadTexture(".\\Textures\\GUI\\", "font_01", 1);
  return scene->FindTexture("font_01");
}

CGUIMenuItem* MakeEditorButton(const EditorScreen& screen, float x, float y, float width, float height,
                               const char* caption, int32_t glyphWidth, int32_t glyphHeight, int32_t advance,
                               CTexture* font) {
  auto* button = new CGUIMenuItem(screen.X(x), screen.Y(y), screen.X(width), screen.Y(height), caption);
  button->SetFont(font);
  button->SetCharSize(glyphWidth, glyphHeight);
  button->SetCharAdvance(advance);
  button->rounded = true;
  button->visible = true;
  return button;
}

CGUILabel* MakeDialogLabel(const EditorScreen& screen, float x, float y, int32_t width, int32_t height,
                           const char* text, uint32_t alignment, D3DCOLOR back, bool filled, CTexture* font) {
  auto* label = new CGUILabel(screen.X(x), screen.Y(y), width, height, text);
  label->SetFont(font);
  label->SetHeaderStyle(false);
  label->SetDrawBackground(filled);
  label->SetBackColor(back);
  label->SetTextAlign(alignment);
  label->SetCharSize(25, 30);
  label->SetCharAdvance(18);
  label->SetTextColor(kEditorYellow);
  label->visible = true;
  return label;
}

bool IsMenuKeyHeld(qorScene* scene) {
  CComboMap* combos = scene ? scene->GetCombos() : nullptr;
  return combos && combos->ComboDown('~' | CComboMap::kQueryHeld);
}

void StyleEditorDialog(CGUIWindow& dialog) {
  dialog.SetTitleBar(false);
  dialog.SetOpaque(false);
  dialog.SetBackColor(0xC8000000);
}
