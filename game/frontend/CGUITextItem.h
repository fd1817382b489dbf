#pragma once
// The game's one clickable control: a text or picture button, a check box, or a one-line edit
// field. A click keeps a plain item highlighted as the window's choice and plays the page-turn
// sound; while editing, typed characters go into its text, which shows a blinking cursor.
#include <string>

#include "core/CKeyListener.h"
#include "gui/CGUIMenuItem.h"

class CTexture;

// Event codes of editing.
enum TextItemEvent : int32_t {
  kGUIEventEditBegun = 5,
  kGUIEventEditEnded = 6,
  kGUIEventEditCancelled = 7,
};

class CGUITextItem : public CGUIMenuItem, public CKeyListener {
 public:
  CGUITextItem(qorScene* scene, int32_t x, int32_t y, int32_t width, int32_t height, const char* text);
  ~CGUITextItem() override = default;

  // Never found when its text is not a name.
  CGUIObject* FindByName(const char* searched) override;
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  void DrawFrame(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;
  // A plain item remembers whether the click was on it.
  void OnClick(int32_t px, int32_t py) override;

  void OnKeyDown(int32_t virtualKey, int32_t repeatCount, int32_t scanCode, bool extended) override;
  void OnKeyUp(int32_t, int32_t, int32_t, bool) override {}
  void OnChar(int32_t character, int32_t repeatCount) override;

  void BeginEdit();
  void EndEdit();
  void CancelEdit();
  // The item's choice: ticked for a check box, the last one clicked otherwise.
  bool IsHighlighted() const { return checkable ? checked : selected; }
  const std::string& GetText() const { return name; }
  void SetText(const std::string& text) {
    name = text;
    placeholder = false;
  }
  // A text the player keeps as it is or replaces with the first key.
  void Offer(const std::string& text) {
    SetText(text);
    placeholder = true;
  }

  bool editing = false;
  // Off for a text the player or a peer writes (a saved game's name, a typed field): windows
  // find their controls and each other by name, and such a text could be any of them.
  bool textIsName = true;
  // The text only offers itself until the player types: the first key replaces it.
  bool placeholder = false;
  std::string savedText;
  CTexture* borderTexture = nullptr;

 private:
  void TakePlaceholder();
  bool m_savedPlaceholder = false;
};

// The keyboard types: the console is open, or a shown edit field is being edited. The game's
// own keys then do nothing, so that typing neither turns the camera nor opens a window.
bool IsTyping(qorScene* scene);
