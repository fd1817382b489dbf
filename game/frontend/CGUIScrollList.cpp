/*
 * Keeps the choice in the rows' visibility alone: SetSelected hides every row and shows one, and
 * GetSelected looks for the one shown. The rows lie on the same spot as children of the window, so
 * the visible one is what gets drawn. The arrows are members and the rows belong to the items
 * vector, while the child list only points to them. A release on an arrow steps the index and
 * wraps at either end.
 */
#include "frontend/CGUIScrollList.h"

#include "frontend/DrawBorderFrame.h"
#include "frontend/GUITextures.h"

namespace {
constexpr int32_t kArrowWidth = 16, kArrowHeight = 8;

void styleAsWidget(CGUIWindow& window) {
  window.SetBackColor(0);
  window.SetTitleBar(false);
  window.SetUseBackColor(true);
  window.SetOpaque(false);
  window.SetFlatBorder(false);
  window.SetAutoLayout(false);
  window.SetSpacingX(0);
  window.SetSpacingY(0);
}

// A row shows one line: a caption wider than that is set closer, letters and spacing alike,
// rather than losing its last words.
void fitOnOneLine(CGUILabel& row) {
  // The starting sizes are kept so that each pass scales from them and rounding does not pile up:
  // with width 10 and advance 8, an advance of 7 gives width 8 and an advance of 6 gives 7.
  const int32_t height = row.height, glyphWidth = row.glyphWidth, advance = row.advance;
  // The fitted height tells whether the text still wraps: more than one glyph high means a second
  // line. An advance of 1 ends the loop even if the text does not fit.
  for (row.FitHeightToText(nullptr); row.height > row.glyphHeight && row.advance > 1; row.FitHeightToText(nullptr)) {
    row.SetCharAdvance(row.advance - 1);
    row.SetCharSize(glyphWidth * row.advance / advance, row.glyphHeight);
  }
  // Fitting changed the height, so the row gets its own back.
  row.SetSize(row.width, height);
}
}  // namespace

CGUIScrollList::CGUIScrollList(qorScene* scene, int32_t left, int32_t top, int32_t w, int32_t h, const char* caption)
    : CGUIWindow(left, top, w, h, caption),
      upArrow(w - kArrowWidth, 0, kArrowWidth, kArrowHeight, "", GameGUITexture(scene, "GUIArrowUp")),
      downArrow(w - kArrowWidth, kArrowHeight, kArrowWidth, kArrowHeight, "", GameGUITexture(scene, "GUIArrowUp")),
      borderTexture(GameGUITexture(scene, "GUIBorder")) {
  styleAsWidget(*this);
  downArrow.texScaleV = -1.0f;  // the same arrow, upside down
  for (CGUIButton* arrow : {&upArrow, &downArrow}) {
    arrow->SetShown();
    AddChild(arrow);
  }
}

// The arrows and rows are destroyed before the base class is, so the list of pointers to them is
// emptied first.
CGUIScrollList::~CGUIScrollList() { children.clear(); }

int32_t CGUIScrollList::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  if (!visible) return 0;
  // The frame stops 17 pixels short of the right edge: 16 for the arrows and one between.
  DrawBorderFrame(device, x, y, width - 17, height, borderTexture, clip);
  return CGUIWindow::Render(device, scene, clip);
}

bool CGUIScrollList::OnLeftRelease(int32_t px, int32_t py) {
  if (!visible) return true;
  const auto count = static_cast<uint32_t>(items.size());
  if (upArrow.IsShownAt(px, py)) {
    int32_t next = GetSelected() - 1;
    // From row 0, or with none shown, this goes to the last row; an empty list gives -1, which
    // shows nothing.
    if (next < 0) next = static_cast<int32_t>(count) - 1;
    SetSelected(next);
  }
  if (downArrow.IsShownAt(px, py)) {
    // Unsigned, so that an empty list asks for row 0 and shows nothing.
    uint32_t next = static_cast<uint32_t>(GetSelected() + 1);
    // With three rows, 2 is followed by 3, which is past the last index and becomes 0.
    if (next > count - 1) next = 0;
    SetSelected(static_cast<int32_t>(next));
  }
  return CGUIWindow::OnLeftRelease(px, py);
}

int32_t CGUIScrollList::AddItem(const char* text) {
  auto row = std::make_unique<CGUILabel>(1, 1, width - 18, 16, text);
  row->SetTextAlign(9);
  row->SetHeaderStyle(false);
  row->SetDrawBackground(false);
  row->SetHoverHighlight(false);
  row->SetTextColor(0xFFFFFFFF);
  row->SetCharSize(10, 14);
  row->SetCharAdvance(8);
  fitOnOneLine(*row);
  // The child pointer stays good after the move below, since only ownership passes to items and
  // the label itself stays where it is.
  AddChild(row.get());
  items.push_back(std::move(row));
  return GetCount() - 1;
}

int32_t CGUIScrollList::GetSelected() const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->visible) return static_cast<int32_t>(i);
  return -1;
}

void CGUIScrollList::SetSelected(int32_t index) {
  // Hiding all first keeps at most one row shown, which GetSelected relies on.
  for (const auto& item : items) item->SetHidden();
  if (index >= 0 && index < GetCount()) items[static_cast<size_t>(index)].get()->SetShown();
}
