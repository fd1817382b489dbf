#include "platform/dplay8/DirectPlay8Peer.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "platform/dplay8/DirectPlay8Address.h"
#include "platform/dplay8/PeerSettings.h"
#include "platform/win32/CodePage.h"

namespace {

constexpr DWORD kDefaultEnumCount = 4;
constexpr DWORD kDefaultRetryMs = 100;
constexpr DWORD kDefaultTimeOutMs = 300;
constexpr auto kConnectTime = std::chrono::seconds(3);
// Between tries of a join that a busy host let go before its hello or had no place for.
constexpr auto kJoinRetryPause = std::chrono::milliseconds(50);
constexpr auto kFlushTime = std::chrono::milliseconds(500);
const char16_t kTcpIpName[] = u"TCP/IP";

GUID RandomGuid() {
  std::random_device random;
  GUID g;
  g.Data1 = random();
  g.Data2 = static_cast<uint16_t>(random());
  g.Data3 = static_cast<uint16_t>(random());
  for (BYTE& b : g.Data4) b = static_cast<BYTE>(random());
  return g;
}

bool IsTcpIp(IDirectPlay8Address* address) {
  GUID sp;
  return address && SUCCEEDED(address->GetSP(&sp)) && sp == CLSID_DP8SP_TCPIP;
}

std::string ToUtf8(const std::u16string& text) {
  std::string out(text.size() * 3 + 1, '\0');
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(),
                              static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? n - 1 : 0);
  return out;
}

std::u16string ToUtf16(const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(),
                              static_cast<int>(out.size()));
  out.resize(n > 0 ? n - 1 : 0);
  return out;
}

// The port an address names, or the default; false for a number that is no port.
bool PortOf(IDirectPlay8Address* address, uint16_t* port) {
  DWORD value = 0;
  if (!address || !ReadPort(address, &value)) {
    *port = net::CurrentPeerSettings().port;
    return true;
  }
  *port = static_cast<uint16_t>(value);
  return value <= 0xFFFF;
}

bool ValidDescription(const DPN_APPLICATION_DESC* application) {
  return application && application->dwSize == sizeof(DPN_APPLICATION_DESC);
}

}  // namespace

CDirectPlay8Peer::CDirectPlay8Peer() = default;

uint32_t CDirectPlay8Peer::NowMs() {
  auto now = net::Clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

IDirectPlay8Address* CDirectPlay8Peer::NewTcpIpAddress() {
  auto* address = new CDirectPlay8Address;
  address->SetSP(&CLSID_DP8SP_TCPIP);
  return address;
}

IDirectPlay8Address* CDirectPlay8Peer::NewAddress(const sockaddr_in& where) {
  IDirectPlay8Address* address = NewTcpIpAddress();
  std::u16string host = ToUtf16(net::AddressText(where));
  address->AddComponent(DPNA_KEY_HOSTNAME, host.c_str(),
                        static_cast<DWORD>((host.size() + 1) * sizeof(WCHAR)),
                        DPNA_DATATYPE_STRING);
  DWORD port = ntohs(where.sin_port);
  address->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
  return address;
}

CDirectPlay8Peer::~CDirectPlay8Peer() {
  if (m_initialized) Close(0);
}

ULONG CDirectPlay8Peer::Release() {
  delete this;
  return 0;
}

HRESULT CDirectPlay8Peer::Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_initialized) return DPNERR_ALREADYINITIALIZED;
  if (!handler) return DPNERR_INVALIDPARAM;
  m_wake = net::OpenWakeSignal();
  if (!m_wake.Valid()) return DPNERR_GENERIC;
  m_context = context;
  m_handler = handler;
  m_stop = false;
  m_initialized = true;
  m_thread = std::thread(&CDirectPlay8Peer::Run, this);
  return S_OK;
}

HRESULT CDirectPlay8Peer::Close(DWORD flags) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_initialized) return DPNERR_UNINITIALIZED;
    // The network thread cannot wait for itself.
    if (OnNetworkThread()) return DPNERR_NOTALLOWED;
    m_stop = true;
    net::Signal(m_wake);
  }
  m_thread.join();
  std::lock_guard<std::mutex> lock(m_lock);
  // What was sent just before leaving still goes out.
  auto deadline = net::Clock::now() + kFlushTime;
  for (auto& link : m_links) link->FlushBefore(deadline);
  ResetSession();
  m_search = Search();
  m_retired.clear();
  m_events.clear();
  m_wake.Close();
  m_handler = nullptr;
  m_context = nullptr;
  m_initialized = false;
  return S_OK;
}

void CDirectPlay8Peer::ResetSession() {
  m_role = Role::kNone;
  m_session = Session();
  m_local = m_host = 0;
  m_hostSeats = false;
  m_links.clear();
  m_admission.Clear();
  m_listener.Close();
  m_searchPort.Close();
}

HRESULT CDirectPlay8Peer::EnumServiceProviders(const GUID* serviceProvider,
                                               const GUID* application,
                                               DPN_SERVICE_PROVIDER_INFO* buffer, DWORD* size,
                                               DWORD* count, DWORD flags) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_initialized) return DPNERR_UNINITIALIZED;
  }
  if (!size || !count) return DPNERR_INVALIDPARAM;
  if (serviceProvider && !(*serviceProvider == CLSID_DP8SP_TCPIP)) return DPNERR_DOESNOTEXIST;
  DWORD needed = sizeof(DPN_SERVICE_PROVIDER_INFO) + sizeof kTcpIpName;
  if (!buffer || *size < needed) {
    *size = needed;
    return DPNERR_BUFFERTOOSMALL;
  }
  auto* name = reinterpret_cast<WCHAR*>(buffer + 1);
  memcpy(name, kTcpIpName, sizeof kTcpIpName);
  buffer->dwFlags = 0;
  buffer->guid = CLSID_DP8SP_TCPIP;
  buffer->pwszName = name;
  *size = needed;
  *count = 1;
  return S_OK;
}

HRESULT CDirectPlay8Peer::ResolveHost(IDirectPlay8Address* host, sockaddr_in* address) const {
  if (!IsTcpIp(host)) return DPNERR_INVALIDHOSTADDRESS;
  std::u16string name;
  std::string hostName = ReadHostName(host, &name) ? ToUtf8(name) : net::CurrentPeerSettings().searchAddress;
  uint16_t port;
  if (!PortOf(host, &port) || !net::Resolve(hostName, port, address)) {
    return DPNERR_INVALIDHOSTADDRESS;
  }
  return S_OK;
}

HRESULT CDirectPlay8Peer::EnumHosts(const DPN_APPLICATION_DESC* application,
                                    IDirectPlay8Address* host, IDirectPlay8Address* device,
                                    DWORD enumCount, DWORD retryInterval, DWORD timeOut,
                                    void* userContext, DWORD flags) {
  if (!ValidDescription(application)) return DPNERR_INVALIDPARAM;
  if (!(flags & DPNENUMHOSTS_SYNC)) return DPNERR_INVALIDFLAGS;
  sockaddr_in target;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_initialized) return DPNERR_UNINITIALIZED;
    // A search waits for the network thread, so that thread cannot search, nor two at once.
    if (OnNetworkThread() || m_search.socket.Valid()) return DPNERR_NOTALLOWED;
    HRESULT resolved = ResolveHost(host, &target);
    if (FAILED(resolved)) return resolved;
    m_search.socket = net::OpenUdp(net::AnyAddress(0));
    if (!m_search.socket.Valid()) return DPNERR_GENERIC;
    m_search.application = application->guidApplication;
    m_search.context = userContext;
    ++m_search.generation;
    net::Signal(m_wake);
  }
  AskHost(target, application->guidApplication, enumCount ? enumCount : kDefaultEnumCount,
          retryInterval ? retryInterval : kDefaultRetryMs,
          timeOut ? timeOut : kDefaultTimeOutMs);
  std::unique_lock<std::mutex> lock(m_lock);
  m_retired.push_back(std::move(m_search.socket));
  ++m_search.generation;
  m_searchIdle.wait(lock, [this] { return !m_search.delivering; });
  net::Signal(m_wake);
  return S_OK;
}

void CDirectPlay8Peer::AskHost(const sockaddr_in& host, const GUID& application, DWORD retries,
                               DWORD interval, DWORD timeOut) {
  for (DWORD i = 0; i < retries; ++i) {
    std::vector<BYTE> request;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      request = wire::Encode(wire::EnumRequest{application, m_search.generation << 32 | NowMs()});
      net::SendDatagram(m_search.socket, request, host);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(i + 1 < retries ? interval : timeOut));
  }
}

HRESULT CDirectPlay8Peer::OpenHostSockets(IDirectPlay8Address* device) {
  uint16_t port;
  if (!PortOf(device, &port)) return DPNERR_INVALIDDEVICEADDRESS;
  std::u16string name;
  std::string bindTo = ReadHostName(device, &name) ? ToUtf8(name) : net::CurrentPeerSettings().bindAddress;
  sockaddr_in local = net::AnyAddress(port);
  if (!bindTo.empty() && !net::Resolve(bindTo, port, &local)) return DPNERR_INVALIDDEVICEADDRESS;
  // Searches are answered on the port that takes connections; a free port picked by the
  // system for one may be taken for the other, so that case tries again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    m_listener = net::OpenListener(local);
    if (!m_listener.Valid()) return DPNERR_INVALIDDEVICEADDRESS;
    sockaddr_in bound = local;
    bound.sin_port = htons(net::LocalPort(m_listener));
    m_searchPort = net::OpenUdp(bound);
    if (m_searchPort.Valid()) {
      m_hostAddress = bound;
      return S_OK;
    }
    m_listener.Close();
    if (port != 0) break;
  }
  return DPNERR_INVALIDDEVICEADDRESS;
}

HRESULT CDirectPlay8Peer::Host(const DPN_APPLICATION_DESC* application,
                               IDirectPlay8Address* const* devices, DWORD deviceCount,
                               DWORD flags) {
  if (!ValidDescription(application) || application->dwMaxPlayers < 1 ||
      application->dwMaxPlayers > 2)
    return DPNERR_INVALIDPARAM;
  if (!devices || deviceCount < 1 || !IsTcpIp(devices[0])) return DPNERR_INVALIDDEVICEADDRESS;
  std::u16string name;
  if (application->pwszSessionName) name = application->pwszSessionName;
  if (name.size() > wire::kMaxSessionNameUnits) return DPNERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_initialized) return DPNERR_UNINITIALIZED;
  if (m_role != Role::kNone) return DPNERR_ALREADYCONNECTED;
  HRESULT opened = OpenHostSockets(devices[0]);
  if (FAILED(opened)) return opened;
  m_role = Role::kHost;
  // The seating is this host's own business: the wire carries the flags as they always were.
  m_hostSeats = application->dwFlags & DPNSESSION_HOSTSEATS;
  m_session = Session{RandomGuid(), application->guidApplication,
                      application->dwFlags & ~DWORD{DPNSESSION_HOSTSEATS}, application->dwMaxPlayers, name};
  m_local = m_host = NewPlayerId();
  Post(Event(DPN_MSGID_CREATE_PLAYER, m_local));
  return S_OK;
}

DPNID CDirectPlay8Peer::NewPlayerId() {
  if (m_lastId == 0) m_lastId = std::random_device()() & 0x7FFFFFFF;
  do ++m_lastId;
  while (m_lastId == 0);
  return m_lastId;
}

HRESULT CDirectPlay8Peer::Handshake(const net::Socket& link, const GUID& application,
                                    net::Clock::time_point deadline, wire::Welcome* welcome) {
  std::vector<BYTE> hello = wire::Encode(wire::Hello{application});
  BYTE answer[wire::kWelcomeBytes];
  // A host that turns the connection away answers before the hello and may have hung up on it.
  const bool sent = net::SendBefore(link, hello.data(), hello.size(), deadline);
  if (!net::ReceiveBefore(link, answer, sizeof answer, deadline)) return DPNERR_NORESPONSE;
  if (!wire::Decode(answer, sizeof answer, welcome)) {
    net::LogNetwork("the host answered a join with no welcome");
    return DPNERR_NORESPONSE;
  }
  return sent || FAILED(welcome->result) ? welcome->result : DPNERR_NORESPONSE;
}

HRESULT CDirectPlay8Peer::Connect(const DPN_APPLICATION_DESC* application,
                                  IDirectPlay8Address* host, IDirectPlay8Address* device,
                                  DWORD flags) {
  if (!ValidDescription(application)) return DPNERR_INVALIDPARAM;
  if (!(flags & DPNCONNECT_SYNC)) return DPNERR_INVALIDFLAGS;
  sockaddr_in target;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_initialized) return DPNERR_UNINITIALIZED;
    if (m_role != Role::kNone) return DPNERR_ALREADYCONNECTED;
    HRESULT resolved = ResolveHost(host, &target);
    if (FAILED(resolved)) return resolved;
  }
  const auto deadline = net::Clock::now() + kConnectTime;
  net::Socket link;
  wire::Welcome welcome;
  HRESULT result = DPNERR_NOCONNECTION;
  for (;;) {
    net::Socket attempt = net::ConnectBefore(target, deadline);
    if (!attempt.Valid()) break;
    const HRESULT tried = Handshake(attempt, application->guidApplication, deadline, &welcome);
    // A refusal says more than the silence of a try that ran out of time after it.
    if (tried != DPNERR_NORESPONSE || result != DPNERR_HOSTREJECTEDCONNECTION) result = tried;
    if (SUCCEEDED(tried)) {
      link = std::move(attempt);
      break;
    }
    // A host that a flood of connections keeps busy may have let this one go before its hello
    // came, or had no place for it: the next may find one.
    const bool busy = tried == DPNERR_NORESPONSE || tried == DPNERR_HOSTREJECTEDCONNECTION;
    if (!busy || net::Clock::now() + kJoinRetryPause >= deadline) break;
    std::this_thread::sleep_for(kJoinRetryPause);
  }
  if (FAILED(result)) return result;
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_initialized) return DPNERR_UNINITIALIZED;
  if (m_role != Role::kNone) return DPNERR_ALREADYCONNECTED;
  m_role = Role::kJoiner;
  m_session = Session{welcome.instance, application->guidApplication, welcome.flags,
                      welcome.maxPlayers, std::u16string()};
  m_local = welcome.joiner;
  m_host = welcome.host;
  m_links.push_back(std::make_unique<CPeerLink>(std::move(link), target,
                                                CPeerLink::State::kJoined, m_host));
  Post(Event(DPN_MSGID_CREATE_PLAYER, m_local));
  Post(Event(DPN_MSGID_CREATE_PLAYER, m_host));
  return S_OK;
}

HRESULT CDirectPlay8Peer::SendTo(DPNID player, const DPN_BUFFER_DESC* buffers, DWORD bufferCount,
                                 DWORD timeOut, DWORD flags) {
  if (!buffers || bufferCount == 0) return DPNERR_INVALIDPARAM;
  std::vector<BYTE> message;
  for (DWORD i = 0; i < bufferCount; ++i) {
    if (message.size() + buffers[i].dwBufferSize > kDPlay8MaxMessageBytes)
      return DPNERR_SENDTOOLARGE;
    if (buffers[i].dwBufferSize && !buffers[i].pBufferData) return DPNERR_INVALIDPARAM;
    message.insert(message.end(), buffers[i].pBufferData,
                   buffers[i].pBufferData + buffers[i].dwBufferSize);
  }
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_initialized) return DPNERR_UNINITIALIZED;
  if (m_role == Role::kNone) return DPNERR_NOCONNECTION;
  if (player != DPNID_ALL_PLAYERS_GROUP && !IsPlayer(player)) return DPNERR_INVALIDPLAYER;
  std::vector<BYTE> frame;
  wire::AppendFrame(frame, message.data(), message.size());
  for (auto& link : m_links) {
    if (link->GetState() != CPeerLink::State::kJoined) continue;
    if (player == DPNID_ALL_PLAYERS_GROUP || player == link->GetPlayer())
      link->Queue(frame.data(), frame.size());
  }
  bool toSelf = player == m_local || (player == DPNID_ALL_PLAYERS_GROUP &&
                                      !(flags & DPNSEND_NOLOOPBACK));
  if (toSelf) {
    Post(Event(DPN_MSGID_RECEIVE, m_local, std::move(message)));
  }
  net::Signal(m_wake);
  return S_OK;
}

bool CDirectPlay8Peer::IsPlayer(DPNID player) const {
  if (m_role == Role::kNone || player == 0) return false;
  if (player == m_local || player == m_host) return true;
  return std::any_of(m_links.begin(), m_links.end(), [player](const auto& link) {
    return link->GetState() == CPeerLink::State::kJoined && link->GetPlayer() == player;
  });
}

DWORD CDirectPlay8Peer::PlayerCount() const {
  auto joined = std::count_if(m_links.begin(), m_links.end(), [](const auto& link) {
    return link->GetState() == CPeerLink::State::kJoined;
  });
  return 1 + static_cast<DWORD>(joined);
}

HRESULT CDirectPlay8Peer::GetPeerInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size,
                                      DWORD flags) {
  if (!size) return DPNERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_initialized) return DPNERR_UNINITIALIZED;
  if (!IsPlayer(player)) return DPNERR_INVALIDPLAYER;
  DWORD needed = sizeof(DPN_PLAYER_INFO);
  if (!info || *size < needed) {
    *size = needed;
    return DPNERR_BUFFERTOOSMALL;
  }
  if (info->dwSize != sizeof(DPN_PLAYER_INFO)) return DPNERR_INVALIDPARAM;
  info->pwszName = nullptr;
  info->dwPlayerFlags = (player == m_local ? DPNPLAYER_LOCAL : 0) |
                        (player == m_host ? DPNPLAYER_HOST : 0);
  *size = needed;
  return S_OK;
}

HRESULT CDirectPlay8Peer::DestroyPeer(DPNID player, const void* data, DWORD dataSize,
                                      DWORD flags) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_initialized) return DPNERR_UNINITIALIZED;
  if (m_role != Role::kHost) return DPNERR_NOTALLOWED;
  for (auto& link : m_links) {
    if (!link->CarriesMessages() || link->GetPlayer() != player || !link->IsOpen()) continue;
    // A guest is a hello and what it said, which a program can repeat at will.
    const bool guest = link->GetState() == CPeerLink::State::kGuest;
    (guest ? net::LogStranger : net::LogNetwork)("%s, %s %u, dropped by the host", link->GetRemote().c_str(),
                                                 guest ? "guest" : "player", player);
    if (flags & DPNDESTROYPEER_MISBEHAVED)
      link->CloseForMisbehaving();
    else
      link->Close();
    net::Signal(m_wake);
    return S_OK;
  }
  return DPNERR_INVALIDPLAYER;
}

HRESULT CDirectPlay8Peer::SeatGuest(DPNID guest) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_initialized) return DPNERR_UNINITIALIZED;
  if (m_role != Role::kHost) return DPNERR_NOTALLOWED;
  for (auto& link : m_links) {
    if (link->GetState() != CPeerLink::State::kGuest || link->GetPlayer() != guest || !link->IsOpen())
      continue;
    if (PlayerCount() >= m_session.maxPlayers) return DPNERR_SESSIONFULL;
    link->Join(guest);
    // Anyone can say hello and the word that seats it, and leave, over and over.
    net::LogStranger("%s joined as player %u%s", link->GetRemote().c_str(), guest,
                     PlayerCount() >= m_session.maxPlayers ? "; the session is full" : "");
    Post(Event(DPN_MSGID_CREATE_PLAYER, guest));
    return S_OK;
  }
  return DPNERR_INVALIDPLAYER;
}

HRESULT CDirectPlay8Peer::GetLocalHostAddresses(IDirectPlay8Address** addresses, DWORD* count,
                                                DWORD flags) {
  if (!count) return DPNERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_initialized) return DPNERR_UNINITIALIZED;
  if (!m_listener.Valid()) return DPNERR_NOTALLOWED;
  if (!addresses || *count < 1) {
    *count = 1;
    return DPNERR_BUFFERTOOSMALL;
  }
  addresses[0] = NewAddress(m_hostAddress);
  *count = 1;
  return S_OK;
}

void CDirectPlay8Peer::Post(Event event) {
  m_events.push_back(std::move(event));
  net::Signal(m_wake);
}
