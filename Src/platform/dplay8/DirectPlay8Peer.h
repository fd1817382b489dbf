#pragma once
// The peer object. The verbs run on the caller's thread and share the session state with the
// peer's network thread under one lock; the network thread does all socket I/O of a session
// and calls the message handler without holding the lock, so the handler may call back in.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay8/DPlay8.h"
#include "platform/dplay8/HostAdmission.h"
#include "platform/dplay8/PeerLink.h"
#include "platform/dplay8/Socket.h"
#include "platform/dplay8/WireFormat.h"

class CDirectPlay8Peer final : public IDirectPlay8Peer {
 public:
  CDirectPlay8Peer();

  HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) override;
  HRESULT EnumServiceProviders(const GUID* serviceProvider, const GUID* application,
                               DPN_SERVICE_PROVIDER_INFO* buffer, DWORD* size, DWORD* count,
                               DWORD flags) override;
  HRESULT EnumHosts(const DPN_APPLICATION_DESC* application, IDirectPlay8Address* host,
                    IDirectPlay8Address* device, DWORD enumCount, DWORD retryInterval,
                    DWORD timeOut, void* userContext, DWORD flags) override;
  HRESULT Host(const DPN_APPLICATION_DESC* application, IDirectPlay8Address* const* devices,
               DWORD deviceCount, DWORD flags) override;
  HRESULT Connect(const DPN_APPLICATION_DESC* application, IDirectPlay8Address* host,
                  IDirectPlay8Address* device, DWORD flags) override;
  HRESULT SendTo(DPNID player, const DPN_BUFFER_DESC* buffers, DWORD bufferCount, DWORD timeOut,
                 DWORD flags) override;
  HRESULT GetPeerInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size, DWORD flags) override;
  HRESULT DestroyPeer(DPNID player, const void* data, DWORD dataSize, DWORD flags) override;
  HRESULT SeatGuest(DPNID guest) override;
  HRESULT GetLocalHostAddresses(IDirectPlay8Address** addresses, DWORD* count,
                                DWORD flags) override;
  HRESULT Close(DWORD flags) override;
  ULONG Release() override;

 private:
  ~CDirectPlay8Peer() override;

  enum class Role { kNone, kHost, kJoiner };

  struct Session {
    GUID instance{};
    GUID application{};
    DWORD flags = 0;
    DWORD maxPlayers = 0;
    std::u16string name;
  };

  // What the network thread tells the handler next.
  struct Event {
    Event() = default;
    explicit Event(DWORD id, DPNID player = 0, std::vector<BYTE> data = {})
        : id(id), player(player), data(std::move(data)) {}
    DWORD id = 0;
    DPNID player = 0;
    std::vector<BYTE> data;
    wire::EnumResponse answer{};
    sockaddr_in from{};
    uint64_t search = 0;
    DWORD latency = 0;
  };

  struct Search {
    net::Socket socket;
    GUID application{};
    void* context = nullptr;
    uint64_t generation = 0;
    bool delivering = false;
  };

  bool OnNetworkThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
  bool IsPlayer(DPNID player) const;
  DWORD PlayerCount() const;
  DPNID NewPlayerId();
  void Post(Event event);
  void ResetSession();
  HRESULT ResolveHost(IDirectPlay8Address* host, sockaddr_in* address) const;
  HRESULT OpenHostSockets(IDirectPlay8Address* device);
  HRESULT Handshake(const net::Socket& link, const GUID& application, net::Clock::time_point deadline,
                    wire::Welcome* welcome);
  void AskHost(const sockaddr_in& host, const GUID& application, DWORD retries, DWORD interval,
               DWORD timeOut);
  // A search's token carries the time it was asked, so that its answer tells the latency.
  static uint32_t NowMs();
  static IDirectPlay8Address* NewTcpIpAddress();
  static IDirectPlay8Address* NewAddress(const sockaddr_in& where);

  // The network thread, in DirectPlay8PeerThread.cpp.
  void Run();
  int PollTimeout() const;
  void AcceptJoiners();
  // False when every waiting place is taken by a connection that is already going.
  bool MakeWaitingPlace();
  void TurnAway(net::Socket& socket, const sockaddr_in& remote, const char* why);
  void Greet(CPeerLink& link);
  void AnswerSearches();
  void CollectAnswers();
  void ServeLink(CPeerLink& link, short ready);
  void DropClosedLinks();
  void DeliverEvents();
  void Deliver(Event& event);
  void DeliverAnswer(Event& event);

  mutable std::mutex m_lock;
  std::condition_variable m_searchIdle;
  bool m_initialized = false;
  void* m_context = nullptr;
  PFNDPNMESSAGEHANDLER m_handler = nullptr;
  std::thread m_thread;
  bool m_stop = false;
  net::Socket m_wake;

  Role m_role = Role::kNone;
  Session m_session;  // as the wire carries it
  bool m_hostSeats = false;
  DPNID m_local = 0;
  DPNID m_host = 0;
  DPNID m_lastId = 0;
  net::Socket m_listener;
  net::Socket m_searchPort;  // where a host answers searches
  sockaddr_in m_hostAddress{};
  PeerLinks m_links;
  CHostAdmission m_admission;
  Search m_search;
  std::vector<net::Socket> m_retired;  // closed by the network thread, never under its poll
  std::deque<Event> m_events;
};
