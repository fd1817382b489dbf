#include "frontend/CChatWindow.h"

#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/CGUIBorder.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"
#include "gui/CGUILabel.h"
#include "gui/CGUIManager.h"
#include "gui/GUIDraw.h"

namespace {
constexpr D3DCOLOR kOwnLine = 0xFFFFFFFF;
constexpr TextLook kSmall{9, 13, 7, 9};

void DrawCaption(IDirect3DDevice8* device, const CConsole& console, int32_t x, int32_t y, int32_t glyphWidth,
                 int32_t glyphHeight, D3DCOLOR colour) {
  DrawGUIText(device, console.GetFontTexture(), console.GetGlyphTable(), x, y, glyphWidth, glyphHeight, 10,
              Translate("Chat"), colour, nullptr);
}
}  // namespace

std::string ChatLine(const std::string& typed) {
  const size_t start = typed.find_first_not_of('#');
  return start == std::string::npos ? std::string() : typed.substr(start);
}

CChatWindow::CChatWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) - 308,
                      static_cast<int32_t>(scene->GetViewport().Height) - 158, 300, 150, "Chat") {
  SetAutoLayout(false);
  history = m_controls.Add(this, new CGUIBorder(scene, 20, 20, 262, 92, "CHATHISTORY"));
  history->SetTitleBar(false);
  history->SetBackColor(0);
  history->SetAutoLayout(true);
  history->SetScrollVertical(true);
  history->SetMargins(4, 4, 4, 4);
  CGUIWindow* row = AddPanel(m_controls, this, 20, 115, 262, 20);
  input = AddTextItem(m_controls, row, scene, 0, 0, 192, 15, "", kSmall);
  input->textIsName = false;
  scene->GetConsole()->AddKeyListener(input);
  sendButton = AddTextItem(m_controls, row, scene, 192, 0, 32, 15, Translate("Send"), kSmall);
  closeButton = AddTextItem(m_controls, row, scene, 224, 0, 38, 15, Translate("Close"), kSmall);
}

void CChatWindow::AddLine(qorScene* scene, const char* text, D3DCOLOR colour) {
  Show(scene);
  TextLook look = kSmall;
  look.colour = colour;
  look.wrap = true;
  CGUILabel* line = AddLabel(m_controls, history, 25, 0, 262, 15, text ? text : "", look);
  // Windows find each other by name, and a line could read as any of them.
  line->name.clear();
  line->FitHeightToText(scene);
  if (history->children.size() > kHistoryLines) m_controls.Delete(history->children.front());
  history->LayoutChildren();
  const bool overflows = history->contentHeight > history->height;
  history->SetScrollBar(overflows);
  if (overflows) history->scrollThumb.SetPos(history->scrollThumb.x, history->y + history->height * 2);
}

void CChatWindow::ClearHistory() { m_controls.DeleteChildren(history); }

size_t CChatWindow::GetLineCount() const { return history->children.size(); }

void CChatWindow::Send(qorScene* scene) {
  if (CComboMap* combos = scene->GetCombos()) combos->ResetStates(CComboMap::kResetAll);
  const std::string line = ChatLine(input->GetText());
  if (!line.empty()) {
    AddLine(scene, line.c_str(), kOwnLine);
    if (CTarvaneGame* game = GetTarvaneGame(scene)) {
      CNetworkPeer& peer = game->GetNetworkPeer();
      if (FAILED(SendNetworkLine(peer, NetworkLineKind::kChat, line)))
        LogMessage(scene->GetConsole(), "Err: %s", peer.GetLastErrorText().c_str());
    }
  }
  input->SetText("");
  // The keys go back to the game, Escape to its menu; T starts the next line.
  input->EndEdit();
}

bool CChatWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (event.code == kGUIEventClick && event.source == closeButton) {
    input->EndEdit();
    Hide(scene);
  } else if (visible && ((event.code == kGUIEventEditEnded && event.source == input) ||
                         (event.code == kGUIEventClick && event.source == sendButton))) {
    Send(scene);
  } else if (event.code == kGUIEventClick && event.source == input) {
    input->BeginEdit();
  }
  return CGUIWindow::OnEvent(scene, event);
}

// T also readies the field when the chat shows but nothing is being typed, as after a received
// line opened it.
void CChatWindow::Update(qorScene* scene) {
  CComboMap* combos = scene->GetCombos();
  if (!input->editing && scene->GetLevel() && !scene->IsPaused() && combos &&
      combos->ComboDown(CComboMap::kQueryReleased | 'T')) {
    if (!visible) {
      input->SetText("");
      Show(scene);
    }
    scene->GetGUIManager()->BringToFront(this);
    combos->ResetStates(CComboMap::kResetAll);
    input->BeginEdit();
  }
  CGUIFrameWindow::Update(scene);
}

int32_t CChatWindow::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  const int32_t drawn = CGUIFrameWindow::Render(device, scene, clip);
  CConsole* console = scene->GetConsole();
  if (!drawn || !console) return drawn;
  DrawCaption(device, *console, x + 15, y - 1, 12, 16, 0x80000000);
  DrawCaption(device, *console, x + 17, y + 1, 16, 16, 0x80000000);
  DrawCaption(device, *console, x + 16, y, 11, 15, 0xFFFFFF64);
  return drawn;
}
