/*
 * Runs a DirectPlay 8 peer for a two-player game. Init makes the peer and its device address,
 * which hosting, searching and connecting then use; a search fills the session list that
 * ConnectToSession picks from by index. Arriving messages come through DirectPlayMessageHandler to
 * OnMessage on the session layer's thread and are sorted into queues, and TakeMessage merges them
 * again by order of arrival. The error text, the session list and the queues each have their own
 * lock, and the seat and the hosting flag are atomics.
 */
#include "frontend/CNetworkPeer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "frontend/AnsiText.h"
#include "frontend/Localization.h"
#include "frontend/NetworkLine.h"
#include "platform/FalseWarning.h"
#include "platform/d3d8/DeviceHelpers.h"

const GUID kQuenmarApplication = {0x6A3E1F20, 0x5B7C, 0x4D11,
                                  {0x8E, 0x42, 0x0C, 0x93, 0x71, 0xD5, 0xA8, 0x3B}};

namespace {

constexpr size_t kMaxLineChars = 511;
constexpr size_t kMaxSessionNameChars = 127;
constexpr size_t kMaxHostNameChars = 255;
constexpr DWORD kSearchRequests = 4;

// What a failure's code means to the player, where the code alone says nothing to them.
struct ResultMeaning {
  HRESULT code;
  const char* text;
};
constexpr ResultMeaning kResultMeanings[] = {
    {DPNERR_INVALIDDEVICEADDRESS, Translatable("The port may be in use.")},
    {DPNERR_INVALIDHOSTADDRESS, Translatable("The host was not found.")},
    {DPNERR_NOCONNECTION, Translatable("The host is gone.")},
    {DPNERR_NORESPONSE, Translatable("The host did not answer.")},
    {DPNERR_SESSIONFULL, Translatable("The session is full.")},
    {DPNERR_HOSTREJECTEDCONNECTION, Translatable("The session is full or busy.")},
};

// An answer may claim anything; a session is joined at the port its host names.
bool namesPort(IDirectPlay8Address* address) {
  // The size goes in as the room there is, and the type is checked as well, so that a component of
  // another kind is not read as a port.
  DWORD port = 0, size = sizeof port, type = 0;
  return SUCCEEDED(address->GetComponentByName(DPNA_KEY_PORT, &port, &size, &type)) &&
         type == DPNA_DATATYPE_DWORD && port != 0;
}

// Each entry owns a reference to its address, released before the entry goes; next is read first
// because the entry is deleted. The caller sees to the lock.
void freeSessionList(NetworkSession* session) {
  while (session) {
    NetworkSession* next = session->next;
    if (session->hostAddress) session->hostAddress->Release();
    delete session;
    session = next;
  }
}

}  // namespace

bool IsChat(const NetworkMessage& message) {
  return message.kind == NetworkMessage::Kind::kLine && !IsCommand(message.text);
}

HRESULT DirectPlayMessageHandler(void* context, DWORD messageId, void* message) {
  if (!context) return E_FAIL;
  return static_cast<CNetworkPeer*>(context)->OnMessage(messageId, message);
}

CNetworkPeer::CNetworkPeer() { snprintf(m_lastError, sizeof m_lastError, "No error"); }

CNetworkPeer::~CNetworkPeer() {
  // Shutdown clears all three, so a peer already shut down is not shut down again here.
  if (m_peer || m_deviceAddress || m_comStarted) Shutdown();
}

void CNetworkPeer::SetLastError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The format is translated before the arguments go in, so a translation must keep the same
  // conversions in the same order.
  FormatLastError(TranslateFormat(format), args);
  va_end(args);
}

void CNetworkPeer::SetLastErrorUntranslated(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatLastError(format, args);
  va_end(args);
}

// The lock is taken here, so callers must not hold m_errorLock. A text longer than the buffer is
// cut to 255 characters.
void CNetworkPeer::FormatLastError(const char* format, va_list args) {
  std::lock_guard<std::mutex> lock(m_errorLock);
  vsnprintf(m_lastError, sizeof m_lastError, format, args);
}

// Appends to the text that is there, so it must follow the SetLastError of the same failure. A
// code without an entry changes nothing, and with a full buffer only the terminator is written.
void CNetworkPeer::AddMeaning(HRESULT code) {
  for (const ResultMeaning& meaning : kResultMeanings) {
    if (meaning.code != code) continue;
    std::lock_guard<std::mutex> lock(m_errorLock);
    const size_t used = strlen(m_lastError);
    snprintf(m_lastError + used, sizeof m_lastError - used, "%s", Translate(meaning.text));
  }
}

// Returns a copy made under the lock, so the caller's text does not change when the other thread
// sets a new one.
std::string CNetworkPeer::GetLastErrorText() const {
  std::lock_guard<std::mutex> lock(m_errorLock);
  return m_lastError;
}

HRESULT CNetworkPeer::Init(const GUID& application) {
  // A second Init starts afresh rather than leaking the first one's peer and address.
  if (m_peer || m_deviceAddress || m_comStarted) Shutdown();
  m_application = application;
  // Only a successful call may be paired with CoUninitialize, and S_FALSE, for a thread already
  // initialized, counts as success too.
  m_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  void* peer = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_DirectPlay8Peer, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDirectPlay8Peer, &peer);
  if (FAILED(hr)) {
    SetLastErrorUntranslated("Failed Creating the IDirectPlay8Peer Object:  0x%X\n", hr);
    return hr;
  }
  // Held from here on even when a later step fails; Shutdown or the next Init releases it.
  m_peer = static_cast<IDirectPlay8Peer*>(peer);
  hr = m_peer->Initialize(this, DirectPlayMessageHandler, 0);
  if (FAILED(hr)) {
    SetLastError("Failed Initializing DirectPlayPeer:  0x%X\n", hr);
    return hr;
  }
  if (FAILED(CheckTcpIp())) {
    SetLastError("TCP/IP is not installed.");
    return E_FAIL;
  }
  return CreateTcpIpAddress(&m_deviceAddress);
}

// Asks twice: the first call has no buffer and is expected to fail with the size needed, the
// second fills a buffer of that size. No provider in the answer counts as a failure.
HRESULT CNetworkPeer::CheckTcpIp() {
  DWORD size = 0, count = 0;
  HRESULT hr = m_peer->EnumServiceProviders(&CLSID_DP8SP_TCPIP, nullptr, nullptr, &size, &count, 0);
  if (hr != DPNERR_BUFFERTOOSMALL) {
    if (FAILED(hr)) SetLastError("Failed Enumerating Service Providers:  0x%x\n", hr);
    return hr;
  }
  std::vector<BYTE> buffer(size);
  hr = m_peer->EnumServiceProviders(&CLSID_DP8SP_TCPIP, nullptr,
                                    reinterpret_cast<DPN_SERVICE_PROVIDER_INFO*>(buffer.data()),
                                    &size, &count, 0);
  if (FAILED(hr)) {
    SetLastError("Failed Enumerating Service Providers:  0x%x\n", hr);
    return hr;
  }
  return count == 0 ? E_FAIL : hr;
}

// The object is handed to the caller before its provider is set, so after a failure there it still
// sits in the caller's member, where the usual release finds it.
HRESULT CNetworkPeer::CreateTcpIpAddress(IDirectPlay8Address** address) {
  void* object = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDirectPlay8Address, &object);
  if (FAILED(hr)) {
    SetLastError("Failed Creating the IDirectPlay8Address Object:  0x%X\n", hr);
    return hr;
  }
  *address = static_cast<IDirectPlay8Address*>(object);
  hr = (*address)->SetSP(&CLSID_DP8SP_TCPIP);
  if (FAILED(hr)) SetLastError("Failed Setting the Service Provider:  0x%X\n", hr);
  return hr;
}

DPN_APPLICATION_DESC CNetworkPeer::Description() const {
  DPN_APPLICATION_DESC description{};
  description.dwSize = sizeof description;
  description.guidApplication = m_application;
  return description;
}

HRESULT CNetworkPeer::HostSession(const char* name, DWORD maxPlayers) {
  // This local string must outlive the Host call, because the description only points at its
  // characters. A null name hosts with an empty one.
  std::u16string sessionName = AnsiToWide(name ? name : "", kMaxSessionNameChars);
  DPN_APPLICATION_DESC description = Description();
  // A joiner takes the seat by saying "#JOINED" (SeatJoiner), not by its hello.
  description.dwFlags = DPNSESSION_MIGRATE_HOST | DPNSESSION_HOSTSEATS;
  description.dwMaxPlayers = maxPlayers;
  description.pwszSessionName = sessionName.data();
  // Without a peer (its start failed) every session verb fails with its own message.
  HRESULT hr = m_peer ? m_peer->Host(&description, &m_deviceAddress, 1, 0) : E_FAIL;
  if (FAILED(hr)) {
    SetLastError("Failed Hosting:  0x%X\n", hr);
    AddMeaning(hr);
    return hr;
  }
  SetLastError("Currently Hosting...\n");
  m_hosting = true;
  return hr;
}

HRESULT CNetworkPeer::BuildHostAddress(const char* hostName, int port) {
  // The address of the previous search is let go first, since a new object is written over the
  // pointer.
  ReleaseInterface(m_hostAddress);
  HRESULT hr = CreateTcpIpAddress(&m_hostAddress);
  if (SUCCEEDED(hr) && hostName && *hostName) {
    std::u16string host = AnsiToWide(hostName, kMaxHostNameChars);
    // The size is in bytes and includes the terminating zero: a host name of 4 characters gives
    // 10.
    hr = m_hostAddress->AddComponent(DPNA_KEY_HOSTNAME, host.c_str(),
                                     static_cast<DWORD>((host.size() + 1) * sizeof(WCHAR)),
                                     DPNA_DATATYPE_STRING);
    if (FAILED(hr)) SetLastError("Failed Adding Hostname to Host Address:  0x%X\n", hr);
  }
  if (SUCCEEDED(hr) && port != -1) {
    DWORD value = static_cast<DWORD>(port);
    hr = m_hostAddress->AddComponent(DPNA_KEY_PORT, &value, sizeof value, DPNA_DATATYPE_DWORD);
    if (FAILED(hr)) SetLastError("Failed Adding Port Address to Host Address:  0x%X\n", hr);
  }
  if (FAILED(hr)) SetLastError("Failed Creating Host Address:  0x%X\n", hr);
  return hr;
}

// Takes the session lock, so it must not be called with that lock held.
void CNetworkPeer::FreeSessions() {
  std::lock_guard<std::mutex> lock(m_sessionLock);
  freeSessionList(m_sessions);
  m_sessions = nullptr;
}

HRESULT CNetworkPeer::EnumerateSessions(const char* hostName, int port) {
  HRESULT hr = BuildHostAddress(hostName, port);
  if (FAILED(hr)) return hr;
  // The old list goes before the search, and the lock is free again by the time EnumHosts runs:
  // OnHostFound needs it for each answer, on another thread. The call is synchronous, so the list
  // holds the answers once it returns.
  FreeSessions();
  DPN_APPLICATION_DESC description = Description();
  hr = m_peer ? m_peer->EnumHosts(&description, m_hostAddress, m_deviceAddress, kSearchRequests,
                                  0, 0, nullptr, DPNENUMHOSTS_SYNC)
              : E_FAIL;
  if (FAILED(hr)) {
    SetLastError("Failed Enumerating the Sessions:  0x%X\n", hr);
    AddMeaning(hr);
  }
  return hr;
}

// Null for a negative index and for one past the end, where the walk runs off the list.
NetworkSession* CNetworkPeer::SessionAt(int index) const {
  NetworkSession* session = index < 0 ? nullptr : m_sessions;
  for (int i = 0; session && i < index; ++i) session = session->next;
  return session;
}

NetworkSession* CNetworkPeer::GetSession(int index) {
  std::lock_guard<std::mutex> lock(m_sessionLock);
  return SessionAt(index);
}

HRESULT CNetworkPeer::ConnectToSession(int index) {
  if (!GetSession(index)) {
    SetLastError("Failed Locating Host with ID:  %d\n", index);
    return E_FAIL;
  }
  IDirectPlay8Address* host = nullptr;
  HRESULT hr;
  {
    std::lock_guard<std::mutex> lock(m_sessionLock);
    // Looked up again: the list may have been emptied since.
    NetworkSession* session = SessionAt(index);
    // Connects with a duplicate of its own, so the entry's reference stays with the list. An entry
    // that has gone gives E_FAIL and the same message.
    hr = session ? session->hostAddress->Duplicate(&host) : E_FAIL;
    if (FAILED(hr)) {
      SetLastError("Failed Duplicating Host Address:  0x%x\n", hr);
      return hr;
    }
    DPN_APPLICATION_DESC description = Description();
    hr = m_peer ? m_peer->Connect(&description, host, m_deviceAddress, DPNCONNECT_SYNC) : E_FAIL;
    if (FAILED(hr)) {
      SetLastError("Failed Connecting to Host:  0x%x\n", hr);
      AddMeaning(hr);
    }
  }
  // Reached whether Connect succeeded or failed, so the duplicate is released either way; the
  // return above leaves before there is one.
  host->Release();
  return hr;
}

HRESULT CNetworkPeer::SendText(const char* format, ...) {
  char line[kMaxLineChars + 1];
  va_list args;
  va_start(args, format);
  // A longer line is cut to 511 characters, the same limit OnReceive puts on what arrives.
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::u16string text = AnsiToWide(line, kMaxLineChars);
  // The terminating zero is sent too: "#JOINED" has 7 characters and goes as 16 bytes. OnReceive
  // stops at that zero.
  DPN_BUFFER_DESC buffer{static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)),
                         reinterpret_cast<BYTE*>(text.data())};
  // Without the no-loopback flag this machine would receive its own lines, as it belongs to the
  // group of all players.
  HRESULT hr = m_peer ? m_peer->SendTo(DPNID_ALL_PLAYERS_GROUP, &buffer, 1, 0, DPNSEND_NOLOOPBACK)
                      : E_FAIL;
  if (FAILED(hr)) SetLastError("Failed Sending Data:  0x%x\n", hr);
  return hr;
}

// Puts a line in the queue as if it had arrived, but with sender 0, so DropLinesOf for a player
// leaves it. The text must not be null.
void CNetworkPeer::QueueLine(const char* text) { Queue({NetworkMessage::Kind::kLine, text}); }

namespace {
bool isJoined(const NetworkMessage& message) {
  return message.kind == NetworkMessage::Kind::kLine && NetworkLineKindOf(message.text) == NetworkLineKind::kJoined;
}
}  // namespace

// Queue and KeepMessages both choose by this, so a message put back returns to the queue it was
// taken from. Chat is tested first, and a leaving falls through to the commands.
std::deque<NetworkMessage>& CNetworkPeer::QueueFor(const NetworkMessage& message) {
  if (IsChat(message)) return m_chat;
  if (message.kind == NetworkMessage::Kind::kLine) {
    const NetworkLineKind kind = NetworkLineKindOf(message.text);
    if (kind == NetworkLineKind::kWhiteTime) return m_clocks[0];
    if (kind == NetworkLineKind::kDarkTime) return m_clocks[1];
  }
  return m_commands;
}

bool CNetworkPeer::Queue(NetworkMessage message) {
  std::lock_guard<std::mutex> lock(m_queueLock);
  // Numbered under the same lock as the insertion, so each queue is in rising order, which
  // TakeMessage needs to compare only the fronts.
  message.order = ++m_arrived;
  std::deque<NetworkMessage>& into = QueueFor(message);
  if (&into == &m_chat) {
    m_chat.push_back(std::move(message));
    if (m_chat.size() > kWaitingChatLines) m_chat.pop_front();
    return true;
  }
  // An honest opponent's clock comes every second it thinks, however long the game is away.
  if (&into != &m_commands) {
    // The new clock keeps its own later number. With a clock at 5, a move at 6 and a clock at 7,
    // the move is taken first and then the clock at 7; the one at 5 is gone.
    into.clear();
    into.push_back(std::move(message));
    return true;
  }
  // A leaving always waits: only a player who came can leave.
  if (message.kind == NetworkMessage::Kind::kLine && m_commands.size() >= kWaitingCommands) {
    // The flag tells the main thread through TakeOverflow, and the false return lets OnReceive
    // drop the sender when this machine hosts.
    m_overflow = true;
    return false;
  }
  m_commands.push_back(std::move(message));
  return true;
}

// Takes the front with the lowest number: with chat waiting from 12 and commands from 9, the
// command goes first. The message is left untouched when nothing waits.
bool CNetworkPeer::TakeMessage(NetworkMessage* message) {
  std::lock_guard<std::mutex> lock(m_queueLock);
  std::deque<NetworkMessage>* from = nullptr;
  for (std::deque<NetworkMessage>* queue : {&m_chat, &m_commands, &m_clocks[0], &m_clocks[1]})
    if (!queue->empty() && (!from || queue->front().order < from->front().order)) from = queue;
  if (!from) return false;
  *message = std::move(from->front());
  from->pop_front();
  return true;
}

void CNetworkPeer::KeepMessages(std::deque<NetworkMessage> messages) {
  std::lock_guard<std::mutex> lock(m_queueLock);
  // What came in meanwhile stays behind what was kept; a clock that came is newer than a kept one.
  for (auto kept = messages.rbegin(); kept != messages.rend(); ++kept) {
    // Walked from the last to the first, since each goes to the front: 3 and 4 are put back as 4,
    // then 3, and so stand as 3, 4. They keep their old numbers, so the merge still holds.
    // Commands put back may exceed kWaitingCommands; Queue then refuses lines until enough are
    // taken.
    std::deque<NetworkMessage>& into = QueueFor(*kept);
    if (&into == &m_commands || &into == &m_chat || into.empty()) into.push_front(std::move(*kept));
  }
  while (m_chat.size() > kWaitingChatLines) m_chat.pop_front();
}

bool CNetworkPeer::LeavingWaits() {
  return std::any_of(m_commands.begin(), m_commands.end(),
                     [](const NetworkMessage& m) { return m.kind == NetworkMessage::Kind::kPlayerLeft; });
}

bool CNetworkPeer::JoinWaits(DPNID player) {
  return std::any_of(m_commands.begin(), m_commands.end(),
                     [player](const NetworkMessage& m) { return m.sender == player && isJoined(m); });
}

// Goes through all four queues, chat and clocks included, so that the next player in the seat does
// not inherit them.
void CNetworkPeer::DropLinesOf(DPNID player) {
  for (std::deque<NetworkMessage>* queue : {&m_chat, &m_commands, &m_clocks[0], &m_clocks[1]})
    std::erase_if(*queue, [player](const NetworkMessage& m) { return m.sender == player; });
}

bool CNetworkPeer::TakeOverflow() {
  std::lock_guard<std::mutex> lock(m_queueLock);
  // Reads and clears in one step under the lock, so one flood is reported once.
  return std::exchange(m_overflow, false);
}

// The arrival count is not reset; only the order of the numbers matters, and they go on rising.
void CNetworkPeer::ClearQueue() {
  std::lock_guard<std::mutex> lock(m_queueLock);
  m_chat.clear();
  m_commands.clear();
  for (std::deque<NetworkMessage>& clock : m_clocks) clock.clear();
  m_overflow = false;
}

// Runs on the session layer's thread. The structure behind the pointer depends on the id, so each
// cast must match its case. Only a new player's failure is passed back; other messages, handled or
// not, answer S_OK.
HRESULT CNetworkPeer::OnMessage(DWORD messageId, void* message) {
  switch (messageId) {
    case DPN_MSGID_CREATE_PLAYER:
      return OnCreatePlayer(static_cast<DPNMSG_CREATE_PLAYER*>(message)->dpnidPlayer);
    case DPN_MSGID_DESTROY_PLAYER:
      OnDestroyPlayer(static_cast<DPNMSG_DESTROY_PLAYER*>(message)->dpnidPlayer);
      return S_OK;
    case DPN_MSGID_ENUM_HOSTS_RESPONSE:
      OnHostFound(*static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(message));
      return S_OK;
    case DPN_MSGID_HOST_MIGRATE:
      // When the old host goes and this machine takes over, it must act as the host from then on,
      // in seating and dropping players too.
      if (static_cast<DPNMSG_HOST_MIGRATE*>(message)->dpnidNewHost == m_localPlayer)
        m_hosting = true;
      return S_OK;
    case DPN_MSGID_RECEIVE:
      OnReceive(*static_cast<DPNMSG_RECEIVE*>(message));
      return S_OK;
    default:
      return S_OK;
  }
}

HRESULT CNetworkPeer::OnCreatePlayer(DPNID player) {
  DWORD size = 0;
  HRESULT hr = m_peer->GetPeerInfo(player, nullptr, &size, 0);
  if (FAILED(hr) && hr != DPNERR_BUFFERTOOSMALL) {
    SetLastError("Failed GetPeerInfo:  0x%X\n", hr);
    return hr;
  }
  // At least the size of the structure, because its dwSize is written before the second call,
  // whatever size the first one reported.
  std::vector<BYTE> buffer(std::max<size_t>(size, sizeof(DPN_PLAYER_INFO)));
  auto* info = reinterpret_cast<DPN_PLAYER_INFO*>(buffer.data());
  info->dwSize = sizeof(DPN_PLAYER_INFO);
  hr = m_peer->GetPeerInfo(player, info, &size, 0);
  if (FAILED(hr)) {
    SetLastError("Failed GetPeerInfo:  0x%X\n", hr);
    return hr;
  }
  // The same message tells of this machine's own player and of the other one; the flag decides
  // which id is kept. InSession turns true with the local one.
  if (info->dwPlayerFlags & DPNPLAYER_LOCAL)
    m_localPlayer = player;
  else
    m_remotePlayer = player;
  return hr;
}

void CNetworkPeer::OnDestroyPlayer(DPNID player) {
  {
    // The seat is freed under the queue lock, so that the game takes the "#JOINED" before the
    // leaving or not at all.
    std::lock_guard<std::mutex> lock(m_queueLock);
    DPNID remote = player;
    // Empties the seat only when the one who left holds it. For anyone else the exchange fails and
    // the player in the seat stays.
    const bool seated = m_remotePlayer.compare_exchange_strong(remote, 0);
    // The game never began with a joiner whose "#JOINED" it has not taken: the host goes on
    // waiting, the seat is free for the next, and nothing of this one is played.
    if (seated && m_hosting && JoinWaits(player)) {
      DropLinesOf(player);
      // The flood this flag may tell of was among the lines just dropped, so the game must not
      // hear of it.
      m_overflow = false;
      return;
    }
  }
  // Outside the block above because Queue takes m_queueLock itself, and a std::mutex cannot be
  // locked twice by one thread.
  Queue({NetworkMessage::Kind::kPlayerLeft, "", 0, player});
}

void CNetworkPeer::OnHostFound(const DPNMSG_ENUM_HOSTS_RESPONSE& response) {
  const DPN_APPLICATION_DESC& found = *response.pApplicationDescription;
  // Full sessions are not listed, nor those without a usable port.
  if (found.dwCurrentPlayers >= found.dwMaxPlayers || !namesPort(response.pAddressSender)) return;
  std::lock_guard<std::mutex> lock(m_sessionLock);
  size_t listed = 0;
  // A session may answer a search more than once; its instance id tells, and the first answer
  // stays. The same walk counts the entries for the limit.
  for (NetworkSession* s = m_sessions; s; s = s->next, ++listed)
    if (s->description.guidInstance == found.guidInstance) return;
  if (listed >= kListedSessions) return;
  IDirectPlay8Address* host = nullptr;
  if (FAILED(response.pAddressSender->Duplicate(&host))) return;
  auto* session = new NetworkSession{m_sessions, found, host, std::u16string()};
  // The copied pointer leads into the message's memory, which is not ours after the handler
  // returns; the name itself is kept in displayName below.
  session->description.pwszSessionName = nullptr;
  if (found.pwszSessionName) {
    // The latency text is plain ASCII, so widening it byte by byte is correct. A session "Test"
    // with a round trip of 35 shows as "Test/35 ms".
    QOR_FALSE_WARNING_BEGIN("-Wrestrict")
    std::string latency = "/" + std::to_string(response.dwRoundTripLatencyMS) + " ms";
    QOR_FALSE_WARNING_END
    session->displayName = found.pwszSessionName + std::u16string(latency.begin(), latency.end());
  }
  m_sessions = session;
}

void CNetworkPeer::OnReceive(const DPNMSG_RECEIVE& message) {
  std::u16string text;
  // Reads whole two-byte units up to the first zero or the end of the data, so a missing
  // terminator does no harm. Of 5 bytes, the units at 0 and 2 are read and the odd last byte is
  // left. The memcpy avoids relying on the buffer's alignment.
  for (DWORD at = 0; at + 1 < message.dwReceiveDataSize; at += 2) {
    char16_t unit;
    memcpy(&unit, message.pReceiveData + at, sizeof unit);
    if (unit == 0) break;
    text += unit;
  }
  std::string line = WideToAnsi(text.data(), text.size());
  if (line.size() > kMaxLineChars) line.resize(kMaxLineChars);
  const DPNID sender = message.dpnidSender;
  // The player in the seat skips SeatJoiner. For another sender it decides, and when it seats the
  // guest, the same "#JOINED" goes on into the queue for the game.
  if (sender != m_remotePlayer && !SeatJoiner(sender, line)) return;
  // Past what waits, the opponent's machine sends more than any game: the link goes now, not
  // when the game next takes its lines.
  if (!Queue({NetworkMessage::Kind::kLine, line, 0, sender}) && m_hosting)
    m_peer->DestroyPeer(sender, nullptr, 0, 0);
}

// Lines from another than the player are a guest's of this host. It comes in by saying
// "#JOINED", its only line, once nobody holds the seat and the leaving of a game's opponent has
// reached the game.
bool CNetworkPeer::SeatJoiner(DPNID guest, const std::string& line) {
  // A machine that is not the host ignores lines from anyone but its opponent.
  if (!m_hosting) return false;
  if (NetworkLineKindOf(line) != NetworkLineKind::kJoined) {
    m_peer->DestroyPeer(guest, nullptr, 0, DPNDESTROYPEER_MISBEHAVED);
    return false;
  }
  bool seatFree;
  {
    std::lock_guard<std::mutex> lock(m_queueLock);
    // Both are read under the queue lock, the one OnDestroyPlayer frees the seat under. It is
    // released before the calls to the peer that follow.
    seatFree = m_remotePlayer == 0 && !LeavingWaits();
  }
  // The seat is recorded only after the session layer has accepted the guest; on a failure it
  // stays free and the guest is sent away.
  if (seatFree && SUCCEEDED(m_peer->SeatGuest(guest))) {
    m_remotePlayer = guest;
    return true;
  }
  // Too late: it hears at once that there is no game for it.
  m_peer->DestroyPeer(guest, nullptr, 0, 0);
  return false;
}

HRESULT CNetworkPeer::Reset() {
  // Closed first, so that the session is over before the state its messages feed is cleared.
  // Without a peer the rest is still cleared and the result is E_FAIL.
  if (m_peer) m_peer->Close(0);
  FreeSessions();
  ReleaseInterface(m_hostAddress);
  m_hosting = false;
  m_localPlayer = 0;
  m_remotePlayer = 0;
  ClearQueue();
  // A closed peer must be initialized again before it can host, search or connect. The device
  // address and application id are kept for that.
  if (!m_peer || FAILED(m_peer->Initialize(this, DirectPlayMessageHandler, 0))) return E_FAIL;
  return S_OK;
}

void CNetworkPeer::Shutdown() {
  Reset();
  ReleaseInterface(m_deviceAddress);
  if (m_peer) {
    // Reset has just initialized the peer again, so it needs a second Close before its release.
    m_peer->Close(0);
    m_peer->Release();
  }
  m_peer = nullptr;
  // Last, after the addresses and the peer are released, because COM objects must not be used once
  // COM is uninitialized.
  if (m_comStarted) CoUninitialize();
  m_comStarted = false;
}
