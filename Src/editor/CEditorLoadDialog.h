#pragma once
// The full-screen dialog that lists the saved maps four rows at a time, with buttons that page
// up and down; a click on a row loads that map and returns to the editor, Escape returns
// without loading.
#include <vector>

#include "core/CKeyListener.h"
#include "editor/EditorMapEntry.h"
#include "gui/CGUIWindow.h"

class CGridEditor;
class CGUILabel;
class CGUIMenuItem;

class CEditorLoadDialog : public CGUIWindow, public CKeyListener {
 public:
  static constexpr int kRows = 4;

  CEditorLoadDialog(qorScene* scene, int32_t x, int32_t y, int32_t width, int32_t height, const char* caption);
  ~CEditorLoadDialog() override;

  bool IsActive() override { return visible; }
  // Clicks on the buttons and the rows.
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  void Update(qorScene* scene) override;
  void Hide(qorScene* scene) override;
  // Lists the folder again from its first map.
  void Show(qorScene* scene) override;

  const std::vector<EditorMapEntry>& GetEntries() const { return entries; }
  int32_t GetFirstShown() const { return firstShown; }

  CGUILabel* titleLabel = nullptr;
  std::vector<EditorMapEntry> entries;
  int32_t firstShown = 0;
  CGUILabel* rows[kRows] = {};
  CGUIMenuItem* upButton = nullptr;
  CGUIMenuItem* downButton = nullptr;
  CGridEditor* editor = nullptr;

 private:
  void FillRows();
  void ReturnToEditor(qorScene* scene);
};
