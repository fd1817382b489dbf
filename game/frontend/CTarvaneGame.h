#pragma once
// The game application object: the engine start creates it and the scene owns it until a restart
// or shutdown. It loads the localisation, builds the game's windows, opens the network peer,
// registers the chess functions and applies the settings; every frame it drains the network
// lines, runs the fade-out after a game's end and the music timer, opens the in-game menu on its
// key and drives the orbit camera round the board. It also takes the game back to the main menu.
#include <string>

#include "core/CGameplay.h"
#include "core/CTimer.h"
#include "core/Vec3.h"
#include "frontend/CNetworkPeer.h"
#include "frontend/NetworkLine.h"
#include "frontend/RefusedLines.h"
#include "frontend/board/LiveObject.h"

class CChessBoard;
class CDragTool;
class CFader;
class CGUIWindow;
class CNewGameWindow;

// What a network session waits for before its game starts.
enum class NetworkWait { kNone, kForOpponent, kForHost };

class CTarvaneGame : public CGameplay, private NetworkLineReceiver {
 public:
  // Where the camera circles and looks: this high over the board's middle, and without a board
  // over the middle of one that stands where the arenas place it.
  static constexpr float kBoardCentreX = -400.0f, kBoardCentreY = 10.0f, kBoardCentreZ = 400.0f;
  // Received chat lines shown in one frame; the rest wait, as moves wait for the figures.
  static constexpr int kChatLinesPerFrame = 16;

  explicit CTarvaneGame(qorScene* scene);
  ~CTarvaneGame() override;

  bool InitialUpdate(qorScene*, CLevel*) override { return true; }
  bool Update(qorScene* scene) override;
  // At the game's end, once the windows wrote their settings: a player whose settings could not
  // be stored, and who has not read so yet, reads it in a box.
  bool OnRemove(qorScene* scene) override;
  // The cursor loaded at construction, else the system arrow.
  HCURSOR GetCursor() override;
  bool OnLevelStart(qorScene* scene) override { return CGameplay::OnLevelStart(scene); }

  // Ends the game: the level goes, the menu and the logo come back, the session closes.
  void ReturnToMainMenu(qorScene* scene);
  // Behind White's first rank, or Black's for the dark side, at the farthest distance.
  void ResetCamera(bool darkSide);
  void PlayCdMusic(qorScene* scene);
  void FadeIn();
  void FadeOut();
  void SetFaderBlack();
  bool IsFaderBlack() const;
  void DispatchNetworkLines(qorScene* scene);
  void SayIfSettingsUnstored(qorScene* scene);

  // Null unless the linked board still lives.
  CChessBoard* GetBoard() const;
  void SetBoard(CChessBoard* board);
  // The board is going: nothing of the front end may point at it any more.
  void ForgetBoard(qorScene* scene, const CChessBoard* board);
  void SetFadeOutCountdown(float seconds) { m_fadeOutCountdown = seconds; }
  float GetFadeOutCountdown() const { return m_fadeOutCountdown; }
  CNetworkPeer& GetNetworkPeer() { return m_network; }
  // The side this machine plays in its network game, White when it hosted: the peer's role as
  // the game starts, kept until the menu however the link goes meanwhile.
  bool HostsNetworkGame() const { return m_hostsNetworkGame; }
  void TakeNetworkSide() { m_hostsNetworkGame = m_network.IsHosting(); }
  void SetNetworkWait(NetworkWait wait) { m_networkWait = wait; }
  NetworkWait GetNetworkWait() const { return m_networkWait; }
  // The opponent's machine broke the game's rules: the session ends and the player is told.
  void EndSession(qorScene* scene, const char* reason);
  CFader* GetFader() const { return m_fader; }
  CDragTool* GetDragTool() const { return m_dragTool; }

  // The camera's state, for whoever needs to know where it looks from.
  float GetYaw() const { return m_yaw; }
  float GetPitch() const { return m_pitch; }
  float GetDistance() const { return m_distance; }
  float GetDistanceTarget() const { return m_distanceTarget; }
  float GetPullIn() const { return m_pullIn; }
  const Vec3& GetEye() const { return m_eye; }

 private:
  void LoadLocalizationFile(qorScene* scene);
  void BuildWindows(qorScene* scene);
  void BuildNetworkWindows(qorScene* scene);
  void LeaveKeysToTyping(qorScene* scene);
  void RunFadeOut(qorScene* scene);
  void RunMusicTimer(qorScene* scene);
  void CheckMenuKey(qorScene* scene);
  // The orbit camera's steps.
  void UpdateCamera(qorScene* scene);
  void ClampPitchTarget(float& pitchTarget);
  float PullInTarget(qorScene* scene, const Vec3& centre, const Vec3& eye, float length) const;
  void UpdateIdleTime(qorScene* scene, bool moved);
  void UpdateDistanceTarget(qorScene* scene);
  void OnOverflow(qorScene* scene);
  // The session is over: the peer starts afresh and what was refused in it is told.
  void ForgetSession(qorScene* scene);
  // False when the message must wait for a later frame.
  bool HandleNetworkMessage(qorScene* scene, const NetworkMessage& message);
  void OnPlayerLeft(qorScene* scene);
  // False while the board is made: the clock waits for it.
  bool OnClock(qorScene* scene, bool white, const std::string& argument);
  void StartNetworkGame(qorScene* scene, CNewGameWindow* newGame, int arena);

  // What a received line does, by its kind in the words' table.
  bool OnJoinedLine(qorScene* scene, const CommandLine& line) override;
  bool OnMapLine(qorScene* scene, const CommandLine& line) override;
  bool OnOpponentLine(qorScene* scene, const CommandLine& line) override;
  bool OnWhiteClockLine(qorScene* scene, const CommandLine& line) override;
  bool OnDarkClockLine(qorScene* scene, const CommandLine& line) override;
  // Waits while the board is busy.
  bool OnMoveLine(qorScene* scene, const CommandLine& line) override;
  // Waits once this frame has shown its share of chat, or while a game starts.
  bool OnChatLine(qorScene* scene, const CommandLine& line) override;
  bool OnUnknownLine(qorScene* scene, const CommandLine& line) override;

  float m_musicTimer = 1.0f;
  CNetworkPeer m_network;
  LiveObject<CChessBoard> m_board;
  float m_fadeOutCountdown = 0.0f;  // seconds of wall time
  CWallLap m_fadeOutTime;
  CFader* m_fader = nullptr;
  HCURSOR m_cursor = nullptr;
  float m_distance = 1000.0f, m_distanceTarget = 1000.0f;
  float m_pullIn = 0.0f, m_pullInTarget = 0.0f;
  float m_yaw = 0.0f, m_pitch = 0.0f;
  CDragTool* m_dragTool = nullptr;
  CGUIWindow* m_gameMenu = nullptr;
  float m_idleTime = 0.0f;
  NetworkWait m_networkWait = NetworkWait::kNone;
  bool m_hostsNetworkGame = false;
  uint32_t m_sessionsEnded = 0;  // by EndSession
  RefusedLines m_refused;
  int m_chatShownThisFrame = 0;
  Vec3 m_eye;
};

// The scene's game object when it is this game's, else null.
CTarvaneGame* GetTarvaneGame(qorScene* scene);
