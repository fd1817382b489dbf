#pragma once
// A one-row choice: it shows one of its rows at a time and steps through them, wrapping round,
// with two small arrows to the right. The row shown is the choice; nothing tells the owner of a
// change, owners read GetSelected when they need it.
#include <memory>
#include <vector>

#include "gui/CGUIButton.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIWindow.h"

class CTexture;

class CGUIScrollList : public CGUIWindow {
 public:
  CGUIScrollList(qorScene* scene, int32_t x, int32_t y, int32_t width, int32_t height, const char* caption);
  ~CGUIScrollList() override;

  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  // The arrows step the choice before the release goes on to the children.
  bool OnLeftRelease(int32_t px, int32_t py) override;

  // A hidden row; the index it gets.
  int32_t AddItem(const char* text);
  // The first row shown, -1 for none.
  int32_t GetSelected() const;
  // An index outside the rows leaves none shown.
  void SetSelected(int32_t index);
  int32_t GetCount() const { return static_cast<int32_t>(items.size()); }

  CGUIButton upArrow;
  CGUIButton downArrow;
  CTexture* borderTexture = nullptr;
  std::vector<std::unique_ptr<CGUILabel>> items;
};
