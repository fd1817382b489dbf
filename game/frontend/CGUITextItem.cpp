/*
 * Draws a clickable text control and runs its edit mode. BeginEdit keeps a copy of the text and
 * its placeholder flag, OnChar and OnKeyDown then change the text in place, and EndEdit, Return or
 * CancelEdit leave the mode, the last of them putting the copy back. Each change of mode is posted
 * as an event with the item's id. IsTyping searches the window tree for an item in that mode.
 */
#include "frontend/CGUITextItem.h"

#include <algorithm>

#include "core/CConsole.h"
#include "core/ObjectSound.h"
#include "core/qorScene.h"
#include "frontend/DrawBorderFrame.h"
#include "frontend/GUITextures.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIWindow.h"
#include "gui/GUIDraw.h"
#include "platform/win32/VirtualKeys.h"

namespace {
constexpr D3DCOLOR kChosenFill = 0xA0A0893E;
constexpr D3DCOLOR kHotFill = 0x80F5E15E;

// Hidden windows hide what they hold, whatever its own flag says.
bool holdsShownEdit(const CGUIObject* control) {
  if (!control->visible) return false;
  if (auto* item = dynamic_cast<const CGUITextItem*>(control)) return item->editing;
  auto* window = dynamic_cast<const CGUIWindow*>(control);
  return window && std::any_of(window->children.begin(), window->children.end(), holdsShownEdit);
}

// Climbs the parents, since the item's own flag can stay set when only a window around it is
// hidden.
bool isOnScreen(const CGUIObject* control) {
  for (; control; control = control->parent)
    if (!control->visible) return false;
  return true;
}
}  // namespace

bool IsTyping(qorScene* scene) {
  if (scene->GetConsole() && scene->GetConsole()->IsOpen()) return true;
  const std::vector<CGUIObject*>& windows = scene->GetGUIManager()->GetWindows();
  return std::any_of(windows.begin(), windows.end(), holdsShownEdit);
}

CGUITextItem::CGUITextItem(qorScene* scene, int32_t left, int32_t top, int32_t w, int32_t h, const char* text)
    : CGUIMenuItem(left, top, w, h, text), borderTexture(GameGUITexture(scene, "GUIBorder")) {}

CGUIObject* CGUITextItem::FindByName(const char* searched) {
  return textIsName ? CGUIMenuItem::FindByName(searched) : nullptr;
}

bool CGUITextItem::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.source == this && event.code == kGUIEventClick)
    PlayObjectSound(scene, "sounds\\menu\\pageturn1.wav", "sounds\\menu\\pageturn1.wav", scene->GetCameraPosition(), 0,
                    0, 0);
  return false;
}

int32_t CGUITextItem::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  if (!editing) return CGUIMenuItem::Render(device, scene, clip);
  // The cursor is drawn, never kept in the text.
  const std::string text = name;
  // Each phase lasts half a second: at 1.2 s the product is cut to 2, even, and a space is drawn;
  // at 1.7 s it is 3, odd, and the bar shows.
  const bool cursorShown = static_cast<int64_t>(scene->GetElapsedTime() * 2.0f) % 2 == 1;
  // The space keeps the drawn text equally long in both phases.
  name += cursorShown ? '|' : ' ';
  const int32_t drawn = CGUIMenuItem::Render(device, scene, clip);
  name = text;
  return drawn;
}

void CGUITextItem::DrawFrame(IDirect3DDevice8* device, qorScene*, const GUIRect* clip) {
  device->SetTexture(0, nullptr);
  if (IsHighlighted()) {
    DrawRect(device, x, y, width, height, kChosenFill, clip, nullptr, 0.0f);
    // A chosen item under the mouse gets both fills, this one on top.
    if (hovered) DrawRect(device, x, y, width, height, kHotFill, clip, nullptr, 0.0f);
  } else if (hovered || editing) {
    DrawRect(device, x, y, width, height, kHotFill, clip, nullptr, 0.0f);
  }
  DrawBorderFrame(device, x, y, width, height, borderTexture, clip);
}

void CGUITextItem::OnClick(int32_t px, int32_t py) {
  if (!checkable) selected = IsShownAt(px, py);
  CGUIMenuItem::OnClick(px, py);
}

// A field left editing in a window that was hidden waits: its keys are another field's now.
void CGUITextItem::OnKeyDown(int32_t virtualKey, int32_t, int32_t, bool) {
  if (!editing || !isOnScreen(this)) return;
  if (virtualKey == VK_BACK && placeholder) {
    TakePlaceholder();  // all of it, as the first character would
  } else if (virtualKey == VK_BACK && !name.empty()) {
    name.pop_back();
  }
  // Return ends the edit with an empty text too.
  if (virtualKey == VK_RETURN) {
    editing = false;
    PostEvent(this, kGUIEventEditEnded, id);
  }
}

void CGUITextItem::OnChar(int32_t character, int32_t) {
  if (!editing || !isOnScreen(this) || character < 32 || character > 125) return;
  // Goes before the length test, so that the placeholder's characters do not count against the new
  // one.
  TakePlaceholder();
  // With an advance of 10 and a width of 100, nine characters fit; the tenth would reach 100 and
  // is dropped.
  if ((static_cast<int32_t>(name.size()) + 1) * advance < width) name += static_cast<char>(character);
}

void CGUITextItem::BeginEdit() {
  // A second call while editing must not replace the saved text with a half-typed one.
  if (editing || !visible) return;
  editing = true;
  savedText = name;
  m_savedPlaceholder = placeholder;
  PostEvent(this, kGUIEventEditBegun, id);
}

void CGUITextItem::EndEdit() {
  if (!editing || !visible) return;
  editing = false;
  PostEvent(this, kGUIEventEditEnded, id);
}

void CGUITextItem::CancelEdit() {
  if (!editing || !visible) return;
  editing = false;
  name = savedText;
  // The flag returns with the text, so a cancelled offer is again replaced by the next character
  // typed.
  placeholder = m_savedPlaceholder;
  PostEvent(this, kGUIEventEditCancelled, id);
}

void CGUITextItem::TakePlaceholder() {
  if (!placeholder) return;
  placeholder = false;
  name.clear();
}
