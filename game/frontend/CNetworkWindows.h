#pragma once
// The windows of network play: "NetworkGame" chooses hosting or joining, "HostGame" names the
// player and the arena and opens the session, "JoinGame" finds sessions on a host and connects.
#include <string>

#include "frontend/CGUIFrameWindow.h"
#include "frontend/PlayerNameField.h"

class CGUIBorder;
class CGUIScrollList;
class CGUITextItem;

class CNetworkGameWindow : public CGUIFrameWindow {
 public:
  explicit CNetworkGameWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;

  CGUITextItem* hostItem = nullptr;
  CGUITextItem* joinItem = nullptr;
  CGUITextItem* backItem = nullptr;
};

class CHostGameWindow : public CGUIFrameWindow {
 public:
  explicit CHostGameWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // The player's name comes back into its field each time.
  void Show(qorScene* scene) override;
  void SaveSettings(qorScene* scene) override;
  // The arena the host chose, for "#MAP".
  int GetArena() const;

  CGUITextItem* nameField = nullptr;
  CGUIScrollList* arenas = nullptr;
  CGUITextItem* launchButton = nullptr;
  CGUITextItem* cancelButton = nullptr;

 private:
  void Launch(qorScene* scene);
  PlayerNameField m_name{nullptr};
};

class CJoinGameWindow : public CGUIFrameWindow {
 public:
  // What Refresh answers for a host text whose port is no port: nothing was searched.
  static constexpr HRESULT kInvalidHostText = E_INVALIDARG;

  explicit CJoinGameWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  void Show(qorScene* scene) override;
  void SaveSettings(qorScene* scene) override;
  // The sessions of the host in the host field: a result code, failures shown in the message box.
  HRESULT Refresh(qorScene* scene);
  void ClearSessions();

  CGUITextItem* nameField = nullptr;
  CGUITextItem* hostField = nullptr;
  CGUITextItem* refreshButton = nullptr;
  CGUIBorder* sessions = nullptr;
  CGUITextItem* okButton = nullptr;
  CGUITextItem* cancelButton = nullptr;

 private:
  void FillFields(qorScene* scene);
  void Connect(qorScene* scene);
  void Focus(CGUITextItem* field, CGUITextItem* other);
  PlayerNameField m_name{nullptr};
  // The host field as filled from the settings: only what the player changed is written back.
  std::string m_shownHost;
};

// The name and port of a host text: the port follows its last ":". False for a port that is not
// a number from 1 to 65535; without ":" the port is -1.
bool SplitHostText(const std::string& text, std::string& host, int& port);

// The session entries' id: this tag's address.
extern const char kSessionTag[];
