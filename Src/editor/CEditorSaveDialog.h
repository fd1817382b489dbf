#pragma once
// The full-screen dialog in which the level author types the name to save the editor's map
// under: letters and digits, upper-cased, at most 20. Enter saves and returns to the editor
// (a failed save stays open), Escape returns without saving.
#include <string>

#include "core/CKeyListener.h"
#include "gui/CGUIWindow.h"

class CGridEditor;
class CGUILabel;

class CEditorSaveDialog : public CGUIWindow, public CKeyListener {
 public:
  static constexpr size_t kMaxName = 20;

  CEditorSaveDialog(qorScene* scene, int32_t x, int32_t y, int32_t width, int32_t height, const char* caption);
  ~CEditorSaveDialog() override;

  void Update(qorScene* scene) override;
  // The key listener is registered exactly while the dialog is shown.
  void Hide(qorScene* scene) override;
  // With an empty name.
  void Show(qorScene* scene) override;
  void OnKeyDown(int32_t virtualKey, int32_t repeatCount, int32_t scanCode, bool extended) override;
  void OnChar(int32_t character, int32_t repeatCount) override;

  const std::string& GetName() const { return name; }

  CGUILabel* titleLabel = nullptr;
  CGUILabel* nameLabel = nullptr;
  CGridEditor* editor = nullptr;
  std::string name;

 private:
  void ReturnToEditor();

  qorScene* m_scene;
};
