/*
 * Takes a player from choosing to host or join up to a peer session, then leaves the game waiting
 * for the other side. Each window builds its controls in its constructor, and OnEvent picks the
 * action by the control an event came from. On the joining side Refresh lists the sessions found
 * and Connect turns the selected entry's place in that list back into a session index, so the two
 * rely on one order. Hosting and connecting end alike: name committed, window hidden, a message
 * box with Cancel, and SetNetworkWait telling the game whom it waits for.
 */
#include "frontend/CNetworkWindows.h"

#include <cstring>

#include "core/qorScene.h"
#include "frontend/AnsiText.h"
#include "frontend/ArenaRow.h"
#include "frontend/Arenas.h"
#include "frontend/CGUIBorder.h"
#include "frontend/CGUIScrollList.h"
#include "frontend/CGUITextItem.h"
#include "frontend/CTarvaneErrorMessage.h"
#include "frontend/CTarvaneGame.h"
#include "frontend/GUIBuilder.h"
#include "frontend/GameOptions.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "core/CConsole.h"

const char kSessionTag[] = "CTarvaneSession";

namespace {
constexpr TextLook kRowLabel{12, 16, 10, 9};
constexpr TextLook kFieldLook{12, 15, 10, 9};
constexpr int32_t kSessionListHeight = 150;

// Measured from the translated caption, so the button rows below fit the language in use.
int32_t cancelWidth() { return ButtonWidth(Translate("Cancel")); }

CTarvaneGame* Game(qorScene* scene) { return GetTarvaneGame(scene); }

// A label (`label`, translated) and an edit field on a row of their own; the field hears the
// keyboard.
CGUITextItem* addFieldRow(OwnedControls& owner, CGUIWindow* window, qorScene* scene, const char* label,
                          int32_t rowWidth) {
  // The field starts at 85, past the 80 wide label, and stops 5 short of the row's end: a row of
  // 270 gives a field 180 wide that ends at 265.
  CGUIWindow* row = AddPanel(owner, window, 0, 0, rowWidth, 20);
  AddLabel(owner, row, 0, 0, 80, 17, label, kRowLabel);
  CGUITextItem* field = AddTextItem(owner, row, scene, 85, 0, rowWidth - 90, 17, "", kFieldLook);
  field->textIsName = false;
  scene->GetConsole()->AddKeyListener(field);
  return field;
}

bool clicked(const GUIEvent& event, const CGUIObject* control) {
  return event.code == kGUIEventClick && event.source == control;
}

void backToMainMenu(qorScene* scene, CGUIObject* window) {
  window->Hide(scene);
  ShowInFront(scene, "MainMenu");
}
}  // namespace

// The last colon decides: "a:b:80" gives host "a:b" and port 80. Both outputs are set on every
// path. On false the host still holds the text before the colon, while the port is -1 for
// malformed digits or the number itself when out of range, as with 70000.
bool SplitHostText(const std::string& text, std::string& host, int& port) {
  const size_t colon = text.rfind(':');
  // Without a colon the length is npos, which takes the whole text as the host.
  host = text.substr(0, colon);
  port = -1;
  if (colon == std::string::npos) return true;
  const std::string digits = text.substr(colon + 1);
  // No more than five digits reach stoi, so 99999 is the largest value it sees and it cannot
  // throw. A trailing colon, a sign or a space ends here as well.
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::stoi(digits);
  return port >= 1 && port <= 65535;
}

CNetworkGameWindow::CNetworkGameWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - 135,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 75, 270, 150, "NetworkGame") {
  SetCentredRows(this, 4, 4);
  AddLabel(m_controls, this, 0, 0, 230, 20, Translate("Network Game"), kTitleLook);
  AddSeparator(m_controls, this, scene, 160);
  hostItem = AddTextItem(m_controls, this, scene, 0, 0, 220, 20, Translate("Host"));
  joinItem = AddTextItem(m_controls, this, scene, 0, 0, 220, 20, Translate("Join"));
  backItem = AddTextItem(m_controls, this, scene, 0, 0, 220, 20, Translate("Back"));
}

bool CNetworkGameWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (clicked(event, hostItem)) {
    Hide(scene);
    ShowInFront(scene, "HostGame");
  } else if (clicked(event, joinItem)) {
    Hide(scene);
    ShowInFront(scene, "JoinGame");
    // Showing the window refills its fields but leaves the session list alone, so entries of an
    // earlier search are removed here.
    if (auto* join = FindGameWindow<CJoinGameWindow>(scene, "JoinGame")) join->ClearSessions();
  } else if (clicked(event, backItem)) {
    backToMainMenu(scene, this);
  }
  return CGUIWindow::OnEvent(scene, event);
}

CHostGameWindow::CHostGameWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - 150,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 75, 300, 150, "HostGame") {
  SetCentredRows(this, 4, 4);
  AddLabel(m_controls, this, 0, 0, 275, 20, Translate("Host Game"), kTitleLook);
  AddSeparator(m_controls, this, scene, 160);
  nameField = addFieldRow(m_controls, this, scene, Translate("Name:"), 270);
  // The list ends short of the row, clear of the frame's bar in this narrower window.
  arenas = AddArenaRow(m_controls, this, scene, 273);
  // The row is 16 wider than its two buttons together: a Cancel of 80 gives a row of 196.
  const auto buttons = AddButtonRow(m_controls, this, scene, cancelWidth() + 116, 20, 8, 0,
                                    {{Translate("Launch"), 100}, {Translate("Cancel"), cancelWidth()}});
  launchButton = buttons[0];
  cancelButton = buttons[1];
  // Bound last, because the helper needs a field that already exists; until here it holds null.
  m_name = PlayerNameField(nameField);
}

void CHostGameWindow::Show(qorScene* scene) {
  // The field is refilled before the window appears, so an old text is not what the player sees
  // first.
  m_name.Fill(scene);
  CGUIFrameWindow::Show(scene);
}

void CHostGameWindow::SaveSettings(qorScene* scene) { m_name.SaveSettings(scene); }

int CHostGameWindow::GetArena() const { return arenas->GetSelected(); }

// No branch returns early, so a handled event still reaches the base window. The name is committed
// when its edit ends, and once more by Launch.
bool CHostGameWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (clicked(event, launchButton)) {
    Launch(scene);
  } else if (clicked(event, cancelButton)) {
    backToMainMenu(scene, this);
  } else if (clicked(event, nameField)) {
    nameField->BeginEdit();
  } else if (event.code == kGUIEventEditEnded && event.source == nameField) {
    m_name.Commit(scene);
  }
  return CGUIWindow::OnEvent(scene, event);
}

// The window hides first, so the message boxes for failure and for waiting come up without it.
// Only a session that was really opened reaches SetNetworkWait; a failed one returns after its
// message.
void CHostGameWindow::Launch(qorScene* scene) {
  Hide(scene);
  // The name the session is hosted under is the player's from now on.
  m_name.Commit(scene);
  CTarvaneGame* game = Game(scene);
  if (!game) return;
  const int arena = GetArena();
  // The session is announced as the player's name, a slash and the translated arena caption. A
  // selection outside the table, such as -1, takes the caption of arena 0, while GetArena itself
  // still hands on the raw selection.
  const std::string session =
      nameField->GetText() + "/" + Translate(kArenas[arena >= 0 && arena < kArenaCount ? arena : 0].caption);
  CNetworkPeer& peer = game->GetNetworkPeer();
  if (FAILED(peer.HostSession(session.c_str(), 2))) {
    ShowMessageBox(scene, peer.GetLastErrorText().c_str(), "Ok", true);
    return;
  }
  ShowMessageBox(scene, Translate("Waiting for other player to be connected"), Translate("Cancel"), true);
  game->SetNetworkWait(NetworkWait::kForOpponent);
}

CJoinGameWindow::CJoinGameWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - 175,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - 175, 350, 350, "JoinGame") {
  SetCentredRows(this, 4, 4);
  AddLabel(m_controls, this, 0, 0, 275, 20, Translate("Join Game"), kTitleLook);
  AddSeparator(m_controls, this, scene, 160);
  nameField = addFieldRow(m_controls, this, scene, Translate("Name:"), 300);
  hostField = addFieldRow(m_controls, this, scene, Translate("Host:"), 300);
  AddSeparator(m_controls, this, scene, 160);
  refreshButton = AddTextItem(m_controls, this, scene, 0, 0, 300, 20, Translate("Refresh list"));
  sessions = m_controls.Add(this, new CGUIBorder(scene, 0, 0, 300, kSessionListHeight, "SESSIONS"));
  sessions->SetTitleBar(false);
  sessions->SetBackColor(0);
  SetCentredRows(sessions, 4, 4);
  sessions->SetScrollVertical(true);
  const auto buttons = AddButtonRow(m_controls, this, scene, cancelWidth() + 116, 20, 8, 0,
                                    {{Translate("Ok"), 100}, {Translate("Cancel"), cancelWidth()}});
  okButton = buttons[0];
  cancelButton = buttons[1];
  m_name = PlayerNameField(nameField);
  // Filled here as well as in Show, so SaveSettings has a host to compare with even if the window
  // was never opened.
  FillFields(scene);
}

void CJoinGameWindow::FillFields(qorScene* scene) {
  m_name.Fill(scene);
  // Kept beside the field as the reference for SaveSettings, and renewed only here.
  m_shownHost = ReadOption(*scene, option::kHost);
  hostField->Offer(m_shownHost);
}

void CJoinGameWindow::Show(qorScene* scene) {
  FillFields(scene);
  CGUIFrameWindow::Show(scene);
}

// A host field the player left as it was filled writes nothing.
void CJoinGameWindow::SaveSettings(qorScene* scene) {
  m_name.SaveSettings(scene);
  if (hostField->GetText() != m_shownHost) WriteOption(*scene, option::kHost, hostField->GetText());
}

// The entries were added through m_controls, so they are removed through it too. Pointers to
// earlier entries must not be kept across this call.
void CJoinGameWindow::ClearSessions() { m_controls.DeleteChildren(sessions); }

// Both fields listen to the console's keys, so the other edit ends before this one begins and
// typing goes to one field.
void CJoinGameWindow::Focus(CGUITextItem* field, CGUITextItem* other) {
  other->EndEdit();
  field->BeginEdit();
}

bool CJoinGameWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  if (clicked(event, okButton)) {
    Connect(scene);
  } else if (clicked(event, refreshButton)) {
    // The edit is closed before Refresh reads the field's text.
    hostField->EndEdit();
    // A host text that names no port is the player's to mend here.
    const HRESULT result = Refresh(scene);
    if (FAILED(result) && result != kInvalidHostText) Hide(scene);
  } else if (clicked(event, cancelButton)) {
    backToMainMenu(scene, this);
  } else if (clicked(event, nameField)) {
    Focus(nameField, hostField);
  } else if (clicked(event, hostField)) {
    Focus(hostField, nameField);
  } else if (event.code == kGUIEventEditEnded && event.source == nameField) {
    m_name.Commit(scene);
  } else if (event.code == kGUIEventClick && visible && event.id == reinterpret_cast<intptr_t>(kSessionTag)) {
    // Entries work like radio buttons: the clicked one becomes selected and the others lose it,
    // which lets Connect stop at the first selected entry. The shared tag id tells entry clicks
    // from those on other controls.
    for (CGUIObject* entry : sessions->children) entry->selected = entry == event.source;
  }
  return CGUIWindow::OnEvent(scene, event);
}

// Clears the list before anything can fail, so a bad port or a failed search leaves it empty
// rather than showing sessions of another host. On success it adds one entry per session and then
// fits the list and the window around them.
HRESULT CJoinGameWindow::Refresh(qorScene* scene) {
  ClearSessions();
  std::string host;
  int port;
  if (!SplitHostText(hostField->GetText(), host, port)) {
    ShowMessageBox(scene, Translate("Invalid port number"), "Ok", false);
    return kInvalidHostText;
  }
  CTarvaneGame* game = Game(scene);
  if (!game) return E_FAIL;
  CNetworkPeer& peer = game->GetNetworkPeer();
  const HRESULT result = peer.EnumerateSessions(host.c_str(), port);
  if (FAILED(result)) {
    ShowMessageBox(scene, peer.GetLastErrorText().c_str(), "Ok", true);
    return result;
  }
  // A search where nothing listens finds nothing and fails in nothing: the player is told.
  if (!peer.GetSession(0)) ShowMessageBox(scene, Translate("No session was found."), "Ok", false);
  // The first null session ends the loop. Entry i stands for session i, and Connect counts on
  // that, so sessions must not be skipped or sorted here.
  for (int i = 0; NetworkSession* session = peer.GetSession(i); ++i) {
    CGUITextItem* entry =
        AddTextItem(m_controls, sessions, scene, 0, 0, 290, 17, WideToAnsi(session->displayName.c_str(), session->displayName.size()).c_str(), kFieldLook);
    // Marks the item as a session entry for OnEvent, which compares the address and not the
    // characters.
    entry->id = reinterpret_cast<intptr_t>(kSessionTag);
    entry->textIsName = false;  // the host's own words
  }
  // The list is made very tall for the layout, so the content is measured without the limit of its
  // final height, which is restored below.
  sessions->SetSize(300, 4096);
  sessions->LayoutChildren();
  // One more than kSessionListHeight: content of 150 still fits, 151 gets a scroll bar. The two
  // numbers have to change together.
  const bool scrolled = sessions->contentHeight >= 151;
  sessions->SetScrollBar(scrolled);
  if (scrolled) sessions->scrollThumb.SetPos(sessions->scrollThumb.x, 4096);
  sessions->SetSize(300, kSessionListHeight);
  LayoutChildren();
  // The window follows its content: rows measuring 318 give a height of 350.
  SetSize(width, contentHeight + 32);
  return result;
}

// Counts entries up to the selected one, so the second of three gives index 1. Without a selection
// the count reaches the list's size, 0 for an empty list, and the window stays open with nothing
// done.
void CJoinGameWindow::Connect(qorScene* scene) {
  int index = 0;
  for (CGUIObject* entry : sessions->children) {
    if (entry->selected) break;
    ++index;
  }
  if (index >= static_cast<int>(sessions->children.size())) return;
  m_name.Commit(scene);  // as the host will know the player
  Hide(scene);
  CTarvaneGame* game = Game(scene);
  if (!game) return;
  CNetworkPeer& peer = game->GetNetworkPeer();
  if (FAILED(peer.ConnectToSession(index))) {
    ShowMessageBox(scene, peer.GetLastErrorText().c_str(), "Ok", true);
    return;
  }
  // Sent only once the connection stands, with the name committed above, so the host learns who
  // joined before this side starts to wait.
  SendNetworkLine(peer, NetworkLineKind::kJoined, nameField->GetText());
  // Nothing else shows until the host starts the game: the player can still go back.
  ShowMessageBox(scene, Translate("Waiting for the host to start the game"), Translate("Cancel"), true);
  game->SetNetworkWait(NetworkWait::kForHost);
}
