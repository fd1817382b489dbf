#pragma once
// The plain look every game window builds from: white labels with no header or background,
// borderless row panels, "GUIBar" separators, text items as buttons and check boxes. Positions
// are relative to the parent, as CGUIWindow::AddChild takes them; a window with automatic
// layout places its rows itself. What is built is owned by the given OwnedControls and shown.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "frontend/OwnedControls.h"
#include "platform/d3d8/d3d8.h"

class CGUIButton;
class CGUILabel;
class CGUISlider;
class CGUITextItem;
class CGUIWindow;
class qorScene;

struct TextLook {
  int32_t glyphWidth, glyphHeight, advance;
  uint32_t align = 8;  // 8 centres, 9 starts on the left
  D3DCOLOR colour = 0xFFFFFFFF;
  bool wrap = false;
};

// Window titles.
inline constexpr TextLook kTitleLook{15, 19, 13};
// Text items used as buttons.
inline constexpr TextLook kButtonLook{15, 18, 14};
// The one-line labels of option rows, from the left.
inline constexpr TextLook kRowLabelLook{12, 15, 10, 9};

CGUILabel* AddLabel(OwnedControls& owner, CGUIWindow* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                    const char* text, const TextLook& look);
// No title bar, no background, no layout of its own unless asked for.
CGUIWindow* AddPanel(OwnedControls& owner, CGUIWindow* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                     const char* name = "");
// A strip of the "GUIBar" texture.
CGUIButton* AddSeparator(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, int32_t width, int32_t height = 2);
// Its caption is its name, so the window finds it again by the same text.
CGUITextItem* AddTextItem(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, int32_t x, int32_t y,
                          int32_t width, int32_t height, const char* text, const TextLook& look = kButtonLook);
// 16 x 16, ticked with the "GUICheckbox" picture.
CGUITextItem* AddCheckbox(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, int32_t x, int32_t y,
                          const char* name, bool checked);
struct SliderRow {
  const char* text;  // translated
  int32_t labelWidth;
  const char* slider;
  int32_t sliderX;
  float value;
  int32_t rowWidth;
  const char* rowName = "";
};
// A row panel 20 high: the label, 17 high, and beside it the slider, 130 x 16.
CGUISlider* AddSliderRow(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, const SliderRow& row);
// A row panel 20 high: the check box, and its label (`text`, translated) 17 high at (25, 0).
CGUITextItem* AddCheckboxRow(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, int32_t rowWidth,
                             const char* box, bool checked, const char* text, int32_t labelWidth);
// How wide a button in kButtonLook is for its caption: a letter's room beside the text.
int32_t ButtonWidth(const char* caption);
// A button's width where its window gives it one: wider only when its caption needs it.
int32_t GrownButtonWidth(const char* caption, int32_t width);
struct ButtonSpec {
  const char* caption;  // translated
  int32_t width;
};
// The width a row of the buttons needs, which lays a spacing before each.
int32_t ButtonRowWidth(std::initializer_list<ButtonSpec> buttons, int32_t spacingX);
// A window's width: as given, or wider where its button row would reach under its frame.
int32_t WidthForButtonRow(int32_t width, int32_t rowWidth);
// How wide a line of the text is drawn in the look, from its first glyph's left edge to its
// last glyph's right one.
int32_t LineWidth(const char* text, const TextLook& look);
// A window's width: as given, or wider where the line would reach under its frame.
int32_t WidthForLine(int32_t width, const char* text, const TextLook& look);
// A borderless row laid out from the left holding the buttons, each 20 high; the buttons, in
// order.
std::vector<CGUITextItem*> AddButtonRow(OwnedControls& owner, CGUIWindow* parent, qorScene* scene, int32_t width,
                                        int32_t height, int32_t spacingX, int32_t spacingY,
                                        std::initializer_list<ButtonSpec> buttons);
// Automatic layout with centred rows.
void SetCentredRows(CGUIWindow* window, int32_t spacingX, int32_t spacingY);
