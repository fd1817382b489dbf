#pragma once
// The game's side of a two-player network session: it hosts, finds and joins sessions, sends
// text lines and queues the lines that arrive, which the main thread takes once a frame. The
// session layer calls OnMessage on its own thread; the session list and the line queue each
// have a lock for that. The session is this peer's, on that thread, whether the game's frames
// run or not: a host's joiner takes the seat by saying "#JOINED", its only line as the session
// layer's guest; a joiner who leaves before the game took its "#JOINED" frees the seat at once
// and takes its lines with it; one who sends more than waits is dropped at once.
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "platform/dplay8/DPlay8.h"

// The application every Quenmar session carries; both players must use the same one.
extern const GUID kQuenmarApplication;

// What arrived from the session: a line the other machine sent, or the news that a player
// left it, which no line can pass for.
struct NetworkMessage {
  enum class Kind { kLine, kPlayerLeft };
  Kind kind = Kind::kLine;
  std::string text;    // the line
  uint64_t order = 0;  // its place among the messages that arrived
  DPNID sender = 0;    // who sent the line or left
};

// A line the chat window shows: any that does not start with "#".
bool IsChat(const NetworkMessage& message);

// A session found by EnumerateSessions.
struct NetworkSession {
  NetworkSession* next;
  DPN_APPLICATION_DESC description;  // a copy; its session name is not kept
  IDirectPlay8Address* hostAddress;  // owned
  std::u16string displayName;        // the session name, "/", the round trip and " ms"
};

class CNetworkPeer {
 public:
  // Sessions a search lists; a machine that answers with more is no host the player can use.
  static constexpr size_t kListedSessions = 256;
  // Chat lines waiting; the chat window shows no more than its history keeps, so older ones go.
  static constexpr size_t kWaitingChatLines = 200;
  // Other messages waiting besides the clocks, of which only the latest of each side waits: a
  // game sends a move a turn, so this many that the game could not take yet is a flood.
  static constexpr size_t kWaitingCommands = 1024;

  CNetworkPeer();
  ~CNetworkPeer();
  CNetworkPeer(const CNetworkPeer&) = delete;
  CNetworkPeer& operator=(const CNetworkPeer&) = delete;

  HRESULT Init(const GUID& application);
  HRESULT HostSession(const char* name, DWORD maxPlayers);
  // An empty host name searches the configured search address; port -1 the default port.
  HRESULT EnumerateSessions(const char* hostName, int port);
  // The index-th session found, newest first; valid until the next search or Reset.
  NetworkSession* GetSession(int index);
  HRESULT ConnectToSession(int index);
  // One line of at most 511 characters. Text a player typed goes in as the argument of "%s".
  HRESULT SendText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void QueueLine(const char* text);
  HRESULT OnMessage(DWORD messageId, void* message);
  // Leaves any session and starts afresh, forgetting what it left waiting: 0, or E_FAIL when
  // the peer cannot start again.
  HRESULT Reset();
  void Shutdown();

  // The first waiting message, taken off the queue; false when none waits.
  bool TakeMessage(NetworkMessage* message);
  // Puts messages taken but not handled back in front of the queue, in their order.
  void KeepMessages(std::deque<NetworkMessage> messages);
  // True once after more messages came than wait: those past the limit were dropped.
  bool TakeOverflow();
  // The other machine's player since it came into the session, 0 when there is none.
  DPNID GetRemotePlayer() const { return m_remotePlayer; }

  // What the last operation said: "No error", a failure or "Currently Hosting...".
  std::string GetLastErrorText() const;
  bool IsHosting() const { return m_hosting; }
  DPNID GetLocalPlayer() const { return m_localPlayer; }
  // Hosting or joined, until Reset: whether a line can go at all.
  bool InSession() const { return m_localPlayer != 0; }

 private:
  void SetLastError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void SetLastErrorUntranslated(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatLastError(const char* format, va_list args);
  // After the failure's text, what its code means in words, when the code is one of those.
  void AddMeaning(HRESULT code);
  HRESULT CheckTcpIp();
  HRESULT CreateTcpIpAddress(IDirectPlay8Address** address);
  HRESULT BuildHostAddress(const char* hostName, int port);
  DPN_APPLICATION_DESC Description() const;
  void FreeSessions();
  NetworkSession* SessionAt(int index) const;  // under the session lock
  HRESULT OnCreatePlayer(DPNID player);
  void OnHostFound(const DPNMSG_ENUM_HOSTS_RESPONSE& response);
  void OnReceive(const DPNMSG_RECEIVE& message);
  // True when the line seats the host's guest who sent it.
  bool SeatJoiner(DPNID guest, const std::string& line);
  void OnDestroyPlayer(DPNID player);
  // False when the message was dropped: more wait than a game sends.
  bool Queue(NetworkMessage message);
  // Where the message waits; under the queue lock.
  std::deque<NetworkMessage>& QueueFor(const NetworkMessage& message);
  bool LeavingWaits();  // under the queue lock
  // Whether the player's "#JOINED" still waits for the game; under the queue lock.
  bool JoinWaits(DPNID player);
  // Forgets what the player sent; under the queue lock.
  void DropLinesOf(DPNID player);
  void ClearQueue();

  mutable std::mutex m_errorLock;
  char m_lastError[256];
  std::mutex m_queueLock;
  // Chat, the clocks and the rest wait apart, so that the oldest chat can go at once and a clock
  // replaces the one of its side; order merges them. Each clock queue holds one line at most.
  std::deque<NetworkMessage> m_chat;
  std::deque<NetworkMessage> m_commands;
  std::deque<NetworkMessage> m_clocks[2];  // White's, Black's
  uint64_t m_arrived = 0;
  bool m_overflow = false;
  GUID m_application{};
  IDirectPlay8Peer* m_peer = nullptr;
  IDirectPlay8Address* m_deviceAddress = nullptr;
  IDirectPlay8Address* m_hostAddress = nullptr;
  std::atomic<bool> m_hosting{false};
  std::mutex m_sessionLock;
  NetworkSession* m_sessions = nullptr;
  std::atomic<DPNID> m_localPlayer{0};
  std::atomic<DPNID> m_remotePlayer{0};
  bool m_comStarted = false;
};

// The message handler given to the session layer; the context is the CNetworkPeer.
HRESULT DirectPlayMessageHandler(void* context, DWORD messageId, void* message);
