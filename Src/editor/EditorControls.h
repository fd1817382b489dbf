#pragma once
// What the editor window and its dialogs share: their controls are laid out on a virtual
// 640 x 480 screen scaled to the real one, in the letters of the font "font_01".
#include <cstdint>

#include "platform/d3d8/d3d8.h"

class CGUILabel;
class CGUIWindow;
class CGUIMenuItem;
class CTexture;
class qorScene;

struct EditorScreen {
  EditorScreen(int32_t width, int32_t height)
      : sx(static_cast<float>(width) * 0.0015625f), sy(static_cast<float>(height) * 0.0020833334f) {}
  // Truncated toward zero.
  int32_t X(float v) const { return static_cast<int32_t>(v * sx); }
  int32_t Y(float v) const { return static_cast<int32_t>(v * sy); }

  float sx, sy;
};

// From ".\Textures\GUI\"; null, and the console's letters, when it is missing.
CTexture* LoadEditorFont(qorScene* scene);

// A menu item of the rounded style at a place of the virtual screen.
CGUIMenuItem* MakeEditorButton(const EditorScreen& screen, float x, float y, float width, float height,
                               const char* caption, int32_t glyphWidth, int32_t glyphHeight, int32_t advance,
                               CTexture* font);

// The dialogs' labels: placed on the virtual screen but sized in real pixels, without a header,
// in letters 25 x 30 of the editor's yellow.
CGUILabel* MakeDialogLabel(const EditorScreen& screen, float x, float y, int32_t width, int32_t height,
                           const char* text, uint32_t alignment, D3DCOLOR back, bool filled, CTexture* font);

// Whether the menu key (the combo action "~") is held.
bool IsMenuKeyHeld(qorScene* scene);

// A dialog's look: a dark full-screen shade without a title bar, and no bevel along the
// screen's edges.
void StyleEditorDialog(CGUIWindow& dialog);
