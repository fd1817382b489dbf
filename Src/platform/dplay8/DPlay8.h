#pragma once
// The peer-to-peer session layer network play is written against: a peer object and an address
// object with the verbs, messages and records the game uses. Sessions run over TCP/IP: found
// with a UDP request, joined over TCP, text carried in length-prefixed frames. A session holds
// at most two players, and every message handler call comes from the peer's network thread.
#include "platform/win32/WinTypes.h"

typedef GUID CLSID;
typedef GUID IID;
typedef DWORD DPNID;

// Result codes. Success is S_OK; failures keep the facility of the session layer.
#define DPNERR_GENERIC E_FAIL
#define DPNERR_INVALIDPARAM E_INVALIDARG
#define DPNERR_OUTOFMEMORY E_OUTOFMEMORY
#define DPNERR_BUFFERTOOSMALL ((HRESULT)0x80158100)
#define DPNERR_UNINITIALIZED ((HRESULT)0x80158010)
#define DPNERR_ALREADYINITIALIZED ((HRESULT)0x80158020)
#define DPNERR_INVALIDFLAGS ((HRESULT)0x80158030)
#define DPNERR_DOESNOTEXIST ((HRESULT)0x80158040)
#define DPNERR_INVALIDHOSTADDRESS ((HRESULT)0x80158050)
#define DPNERR_INVALIDDEVICEADDRESS ((HRESULT)0x80158060)
#define DPNERR_ALREADYCONNECTED ((HRESULT)0x80158070)
#define DPNERR_NOCONNECTION ((HRESULT)0x80158080)
#define DPNERR_NORESPONSE ((HRESULT)0x80158090)
#define DPNERR_SESSIONFULL ((HRESULT)0x801580A0)
#define DPNERR_INVALIDAPPLICATION ((HRESULT)0x801580B0)
#define DPNERR_INVALIDPLAYER ((HRESULT)0x801580C0)
#define DPNERR_SENDTOOLARGE ((HRESULT)0x801580D0)
#define DPNERR_NOTALLOWED ((HRESULT)0x801580E0)
// The host turned the connection away before its hello: too many wait there, or its address
// keeps breaking off or keeping silent.
#define DPNERR_HOSTREJECTEDCONNECTION ((HRESULT)0x801580F0)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)

#define COINIT_MULTITHREADED 0x0
#define CLSCTX_INPROC_SERVER 0x1

// Message identifiers given to the message handler, with the record each one points to.
#define DPN_MSGID_CREATE_PLAYER 0x00D80001
#define DPN_MSGID_DESTROY_PLAYER 0x00D80002
#define DPN_MSGID_ENUM_HOSTS_RESPONSE 0x00D80003
#define DPN_MSGID_HOST_MIGRATE 0x00D80004
#define DPN_MSGID_RECEIVE 0x00D80005

#define DPNID_ALL_PLAYERS_GROUP 0

// Flags.
#define DPNSESSION_MIGRATE_HOST 0x0004
// Of this host only: a joiner that said hello is its guest, no player and no place in the
// session, until the application seats it (SeatGuest) or its time runs out. The guest's first
// message reaches the handler meanwhile, from the player identifier its welcome gave it, and
// the handler seats or drops it on that one: a second before its seat drops it.
#define DPNSESSION_HOSTSEATS 0x00010000
// DestroyPeer: the player or guest did what no peer of the application does, which counts
// against its address as a silence or a broken message would.
#define DPNDESTROYPEER_MISBEHAVED 0x00010000
#define DPNENUMHOSTS_SYNC 0x80000000
#define DPNCONNECT_SYNC 0x80000000
#define DPNSEND_NOLOOPBACK 0x0010
#define DPNPLAYER_LOCAL 0x0002
#define DPNPLAYER_HOST 0x0004

// Address components.
#define DPNA_DATATYPE_STRING 0x1
#define DPNA_DATATYPE_DWORD 0x2
#define DPNA_KEY_HOSTNAME u"hostname"
#define DPNA_KEY_PORT u"port"

// The largest message SendTo carries: a text line of 511 characters and its NUL in UTF-16.
constexpr DWORD kDPlay8MaxMessageBytes = 1024;

extern const CLSID CLSID_DirectPlay8Peer;
extern const CLSID CLSID_DirectPlay8Address;
extern const IID IID_IDirectPlay8Peer;
extern const IID IID_IDirectPlay8Address;
extern const GUID CLSID_DP8SP_TCPIP;

struct DPN_APPLICATION_DESC {
  DWORD dwSize;
  DWORD dwFlags;
  GUID guidInstance;
  GUID guidApplication;
  DWORD dwMaxPlayers;
  DWORD dwCurrentPlayers;
  WCHAR* pwszSessionName;
};

struct DPN_SERVICE_PROVIDER_INFO {
  DWORD dwFlags;
  GUID guid;
  WCHAR* pwszName;
};

struct DPN_PLAYER_INFO {
  DWORD dwSize;
  WCHAR* pwszName;
  DWORD dwPlayerFlags;
};

struct DPN_BUFFER_DESC {
  DWORD dwBufferSize;
  BYTE* pBufferData;
};

class IDirectPlay8Address;

struct DPNMSG_CREATE_PLAYER {
  DWORD dwSize;
  DPNID dpnidPlayer;
};

struct DPNMSG_DESTROY_PLAYER {
  DWORD dwSize;
  DPNID dpnidPlayer;
};

// The host that answered, its session and the time from request to answer. The addresses and
// the description live until the handler returns.
struct DPNMSG_ENUM_HOSTS_RESPONSE {
  DWORD dwSize;
  IDirectPlay8Address* pAddressSender;
  IDirectPlay8Address* pAddressDevice;
  const DPN_APPLICATION_DESC* pApplicationDescription;
  void* pvUserContext;
  DWORD dwRoundTripLatencyMS;
};

struct DPNMSG_HOST_MIGRATE {
  DWORD dwSize;
  DPNID dpnidNewHost;
};

// The data lives until the handler returns.
struct DPNMSG_RECEIVE {
  DWORD dwSize;
  DPNID dpnidSender;
  BYTE* pReceiveData;
  DWORD dwReceiveDataSize;
};

typedef HRESULT (*PFNDPNMESSAGEHANDLER)(void* context, DWORD messageId, void* message);

// A service provider and its components ("hostname" as a UTF-16 string, "port" as a number).
class IDirectPlay8Address {
 public:
  virtual HRESULT SetSP(const GUID* serviceProvider) = 0;
  virtual HRESULT GetSP(GUID* serviceProvider) = 0;
  // A string component's size is in bytes and counts its NUL.
  virtual HRESULT AddComponent(const WCHAR* name, const void* data, DWORD size, DWORD type) = 0;
  virtual HRESULT GetComponentByName(const WCHAR* name, void* buffer, DWORD* size,
                                     DWORD* type) = 0;
  virtual HRESULT Duplicate(IDirectPlay8Address** copy) = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IDirectPlay8Address() = default;
};

class IDirectPlay8Peer {
 public:
  virtual HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) = 0;
  // With no buffer, or one too small, *size receives the size needed.
  virtual HRESULT EnumServiceProviders(const GUID* serviceProvider, const GUID* application,
                                       DPN_SERVICE_PROVIDER_INFO* buffer, DWORD* size,
                                       DWORD* count, DWORD flags) = 0;
  // Synchronous only: asks the host enumCount times, retryInterval ms apart, then waits timeOut
  // ms for late answers (0 picks the defaults). Answers reach the handler meanwhile, and none
  // after the call returns. A host address without "hostname" searches the configured address.
  virtual HRESULT EnumHosts(const DPN_APPLICATION_DESC* application, IDirectPlay8Address* host,
                            IDirectPlay8Address* device, DWORD enumCount, DWORD retryInterval,
                            DWORD timeOut, void* userContext, DWORD flags) = 0;
  // The device address may name the port and the local address to listen on.
  virtual HRESULT Host(const DPN_APPLICATION_DESC* application,
                       IDirectPlay8Address* const* devices, DWORD deviceCount, DWORD flags) = 0;
  // Synchronous only.
  virtual HRESULT Connect(const DPN_APPLICATION_DESC* application, IDirectPlay8Address* host,
                          IDirectPlay8Address* device, DWORD flags) = 0;
  // The buffers are copied and go out as one message, in order with the others.
  virtual HRESULT SendTo(DPNID player, const DPN_BUFFER_DESC* buffers, DWORD bufferCount,
                         DWORD timeOut, DWORD flags) = 0;
  virtual HRESULT GetPeerInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size, DWORD flags) = 0;
  // The host drops a player of its session, which sees the host leave; the host gets the
  // player's destroy message. A guest is dropped the same way, with no message.
  virtual HRESULT DestroyPeer(DPNID player, const void* data, DWORD dataSize, DWORD flags) = 0;
  // The host makes its guest a player, whose create message follows: DPNERR_SESSIONFULL when
  // the session has no free place, DPNERR_INVALIDPLAYER when no such guest waits.
  virtual HRESULT SeatGuest(DPNID guest) = 0;
  // The addresses a host listens on; the caller releases them.
  virtual HRESULT GetLocalHostAddresses(IDirectPlay8Address** addresses, DWORD* count,
                                        DWORD flags) = 0;
  // Leaves the session without raising messages here; the other player sees this one leave.
  // Initialize may follow.
  virtual HRESULT Close(DWORD flags) = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IDirectPlay8Peer() = default;
};

HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
// Creates a peer or an address object.
HRESULT CoCreateInstance(const CLSID& classId, void* outer, DWORD context, const IID& interfaceId,
                         void** object);
