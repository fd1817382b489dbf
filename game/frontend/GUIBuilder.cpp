/*
 * Creates the labels, panels, buttons and rows that windows are put together from, and works out
 * the widths they need. The Add functions make a control, give it its look and hand it to the
 * given OwnedControls; the row functions add a panel first and then fill it through the simpler
 * ones. The width functions need only the text and a look, so a window can be sized before any
 * control exists, even in its constructor's arguments.
 */
#include "frontend/GUIBuilder.h"

#include <algorithm>
#include <cstring>

#include "frontend/CGUISlider.h"
#include "frontend/CGUITextItem.h"
#include "frontend/GUITextures.h"
#include "gui/CGUIButton.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIWindow.h"

CGUILabel* AddLabel(OwnedControls& owner, CGUIWindow* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                    const char* text, const TextLook& look) {
  auto* label = new CGUILabel(x, y, width, height, text);
  label->SetHeaderStyle(false);
  label->SetDrawBackground(false);
  label->SetHoverHighlight(false);
  label->SetTextAlign(look.align);
  label->SetCharSize(look.glyphWidth, look.glyphHeight);
  label->SetCharAdvance(look.advance);
  label->SetTextColor(look.colour);
  label->wordWrap = look.wrap;
  return owner.Add(parent, label);
}

CGUIWindow* AddPanel(OwnedControls& owner, CGUIWindow* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                     const char* name) {
  auto* panel = new CGUIWindow(x, y, width, height, name);
  panel->SetTitleBar(false);
  panel->SetBackColor(0);
  panel->SetOpaque(false);
  // Children keep the positions they are given, which the slider and check box rows rely on. A row
  // that should place its children itself turns layout on afterwards, as AddButtonRow does.
  panel->SetAutoLayout(false);
  return owner.Add(parent, panel);
}

CGUIButton* AddSeparator(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, int32_t width, int32_t height) {
  return owner.Add(parent, new CGUIButton(0, 0, width, height, "", GameGUITexture(scene, "GUIBar")));
}

CGUITextItem* AddTextItem(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, int32_t x, int32_t y,
                          int32_t width, int32_t height, const char* text, const TextLook& look) {
  auto* item = new CGUITextItem(scene, x, y, width, height, text);
  item->SetCharSize(look.glyphWidth, look.glyphHeight);
  item->SetCharAdvance(look.advance);
  return owner.Add(parent, item);
}

CGUITextItem* AddCheckbox(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, int32_t x, int32_t y,
                          const char* name, bool checked) {
  CGUITextItem* box = AddTextItem(owner, parent, scene, x, y, 16, 16, name);
  box->checkable = true;
  box->pictureOnlyWhenChecked = true;
  box->picture = GameGUITexture(scene, "GUICheckbox");
  box->checked = checked;
  return box;
}

CGUISlider* AddSliderRow(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, const SliderRow& row) {
  // The panel is what the window's layout moves; the label and the slider are placed relative to
  // it and so stay together.
  CGUIWindow* panel = AddPanel(owner, parent, 0, 0, row.rowWidth, 20, row.rowName);
  AddLabel(owner, panel, 0, 0, row.labelWidth, 17, row.text, kRowLabelLook);
  CGUISlider* slider = owner.Add(panel, new CGUISlider(scene, row.sliderX, 0, 130, 16, row.slider));
  slider->SetValue(row.value);
  return slider;
}

CGUITextItem* AddCheckboxRow(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, int32_t rowWidth,
                             const char* box, bool checked, const char* text, int32_t labelWidth) {
  CGUIWindow* panel = AddPanel(owner, parent, 0, 0, rowWidth, 20);
  CGUITextItem* checkbox = AddCheckbox(owner, panel, scene, 0, 0, box, checked);
  AddLabel(owner, panel, 25, 0, labelWidth, 17, text, kRowLabelLook);
  return checkbox;
}

int32_t ButtonWidth(const char* caption) {
  // One advance more than there are letters: "Next" gives 14 * 5 = 70, while its text is 3 * 14 +
  // 15 = 57 wide. Bytes are counted as letters, which holds for single-byte text such as
  // Windows-1252.
  return kButtonLook.advance * (static_cast<int32_t>(std::strlen(caption)) + 1);
}

int32_t GrownButtonWidth(const char* caption, int32_t width) { return std::max(width, ButtonWidth(caption)); }

int32_t ButtonRowWidth(std::initializer_list<ButtonSpec> buttons, int32_t spacingX) {
  int32_t width = 0;
  // No spacing is added after the last button. "Prev", "Next" and "Cancel" are 70, 70 and 98 wide,
  // so at a spacing of 16 the row needs 238 + 48 = 286.
  for (const ButtonSpec& button : buttons) width += spacingX + button.width;
  return width;
}

// The frame's side bars and the room between them and the row.
int32_t WidthForButtonRow(int32_t width, int32_t rowWidth) { return std::max(width, rowWidth + 48); }

int32_t LineWidth(const char* text, const TextLook& look) {
  const auto n = static_cast<int32_t>(std::strlen(text));
  // The last letter counts with its full glyph width, not its advance: ten letters in kTitleLook
  // take 9 * 13 + 15 = 132. Empty text needs its own case, since the formula would give the glyph
  // width less the advance instead of 0.
  return n == 0 ? 0 : (n - 1) * look.advance + look.glyphWidth;
}

int32_t WidthForLine(int32_t width, const char* text, const TextLook& look) {
  // Uses the same 48 of room as a button row: a line of 132 needs 180 and leaves a window of 200
  // as it is, while one of 184 widens it to 232.
  return WidthForButtonRow(width, LineWidth(text, look));
}

std::vector<CGUITextItem*> AddButtonRow(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, int32_t width,
                                        int32_t height, int32_t spacingX, int32_t spacingY,
                                        std::initializer_list<ButtonSpec> buttons) {
  CGUIWindow* row = AddPanel(owner, parent, 0, 0, width, height);
  row->SetAutoLayout(true);
  row->SetSpacingX(spacingX);
  row->SetSpacingY(spacingY);
  std::vector<CGUITextItem*> made;
  // The result keeps the order of the specs, and callers may pick buttons by index, as the
  // tutorial window does.
  for (const ButtonSpec& button : buttons)
    made.push_back(AddTextItem(owner, row, scene, 0, 0, button.width, 20, button.caption));
  return made;
}

void SetCentredRows(CGUIWindow* window, int32_t spacingX, int32_t spacingY) {
  window->SetAutoLayout(true);  // resets the mode to flow
  window->SetLayoutMode(CGUIWindow::kLayoutCentre, 255);
  window->SetSpacingX(spacingX);
  window->SetSpacingY(spacingY);
}
