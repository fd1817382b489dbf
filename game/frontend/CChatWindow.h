#pragma once
// "Chat": the lines the two players exchange during a network game. T opens it with the input
// field ready; a line typed starts no command at the other end, its leading "#"s are dropped.
#include "frontend/CGUIFrameWindow.h"

class CGUIBorder;
class CGUITextItem;

class CChatWindow : public CGUIFrameWindow {
 public:
  // The newest lines the history keeps; older ones go.
  static constexpr size_t kHistoryLines = 200;

  explicit CChatWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // The chat key, then the window's own update.
  void Update(qorScene* scene) override;
  // The frame, then its caption drawn three times for a soft shadow.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) override;

  // Shows the window and appends the text as it stands, never as a format.
  void AddLine(qorScene* scene, const char* text, D3DCOLOR colour);
  // The history's lines go; called when a game starts.
  void ClearHistory();
  size_t GetLineCount() const;
  // Sends what was typed, shows it here, and empties the field.
  void Send(qorScene* scene);

  CGUIBorder* history = nullptr;
  CGUITextItem* input = nullptr;
  CGUITextItem* sendButton = nullptr;
  CGUITextItem* closeButton = nullptr;
};

// The chat line a typed text makes: without its leading "#"s; empty when nothing is left.
std::string ChatLine(const std::string& typed);
