#pragma once
// A peer whose message handler notes what it saw, and the raw connections of strangers and
// hand-made peers, all on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay8/DPlay8.h"
#include "platform/dplay8/Socket.h"
#include "platform/dplay8/WireFormat.h"

const GUID kGame = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kOtherGame = {0x87654321, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr auto kPatience = std::chrono::seconds(5);

inline IDirectPlay8Address* NewAddress(const char16_t* host, DWORD port) {
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDirectPlay8Address, &object),
            S_OK);
  auto* address = static_cast<IDirectPlay8Address*>(object);
  address->SetSP(&CLSID_DP8SP_TCPIP);
  if (host) {
    DWORD bytes = static_cast<DWORD>((std::char_traits<char16_t>::length(host) + 1) * 2);
    address->AddComponent(DPNA_KEY_HOSTNAME, host, bytes, DPNA_DATATYPE_STRING);
  }
  address->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
  return address;
}

inline DPN_APPLICATION_DESC Description(const GUID& application, DWORD maxPlayers = 2,
                                        const char16_t* name = nullptr, DWORD flags = DPNSESSION_MIGRATE_HOST) {
  DPN_APPLICATION_DESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = flags;
  description.guidApplication = application;
  description.dwMaxPlayers = maxPlayers;
  description.pwszSessionName = const_cast<WCHAR*>(name);
  return description;
}

struct Answer {
  std::u16string name;
  GUID instance;
  DWORD flags, current, max, latency, port;
  std::u16string host;
};

// A peer and what its message handler saw, in order.
class TestPeer {
 public:
  TestPeer() {
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DirectPlay8Peer, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDirectPlay8Peer, &object),
              S_OK);
    peer = static_cast<IDirectPlay8Peer*>(object);
    EXPECT_EQ(peer->Initialize(this, &TestPeer::Handle, 0), S_OK);
  }
  ~TestPeer() {
    peer->Close(0);
    peer->Release();
  }

  // Hosts on loopback at a port the system picks, and returns that port.
  DWORD Host(const GUID& application = kGame, DWORD maxPlayers = 2,
             const char16_t* name = u"Anna/Desert", DWORD flags = DPNSESSION_MIGRATE_HOST) {
    DPN_APPLICATION_DESC description = Description(application, maxPlayers, name, flags);
    IDirectPlay8Address* device = NewAddress(u"127.0.0.1", 0);
    EXPECT_EQ(peer->Host(&description, &device, 1, 0), S_OK);
    device->Release();
    IDirectPlay8Address* bound = nullptr;
    DWORD count = 1, port = 0;
    EXPECT_EQ(peer->GetLocalHostAddresses(&bound, &count, 0), S_OK);
    DWORD size = sizeof port, type = 0;
    bound->GetComponentByName(DPNA_KEY_PORT, &port, &size, &type);
    bound->Release();
    return port;
  }

  std::vector<Answer> Search(DWORD port, const GUID& application = kGame) {
    DPN_APPLICATION_DESC description = Description(application);
    IDirectPlay8Address* host = NewAddress(u"127.0.0.1", port);
    EXPECT_EQ(peer->EnumHosts(&description, host, nullptr, 3, 20, 80, nullptr,
                              DPNENUMHOSTS_SYNC),
              S_OK);
    host->Release();
    std::lock_guard<std::mutex> hold(lock);
    return std::move(answers);
  }

  // Searches again while no answer came: on a loaded machine one search may hear none.
  std::vector<Answer> SearchUntilFound(DWORD port) {
    const auto until = net::Clock::now() + kPatience;
    std::vector<Answer> found;
    do found = Search(port);
    while (found.empty() && net::Clock::now() < until);
    return found;
  }

  HRESULT Join(DWORD port, const GUID& application = kGame) {
    DPN_APPLICATION_DESC description = Description(application);
    IDirectPlay8Address* host = NewAddress(u"127.0.0.1", port);
    HRESULT result = peer->Connect(&description, host, nullptr, DPNCONNECT_SYNC);
    host->Release();
    return result;
  }

  HRESULT Send(const std::string& text, DWORD flags = DPNSEND_NOLOOPBACK) {
    DPN_BUFFER_DESC buffer{static_cast<DWORD>(text.size()),
                           reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
    return peer->SendTo(DPNID_ALL_PLAYERS_GROUP, &buffer, 1, 0, flags);
  }

  template <typename Predicate>
  bool WaitUntil(Predicate done) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, kPatience, done);
  }
  bool WaitForReceived(size_t count) {
    return WaitUntil([&] { return received.size() >= count; });
  }

  IDirectPlay8Peer* peer = nullptr;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> events;  // "create", "destroy", "migrate", "local"
  std::vector<DPNID> created, destroyed, migrated;
  DPNID local = 0;
  std::vector<std::string> received;
  std::vector<DPNID> senders;  // of what was received
  std::vector<Answer> answers;
  // Called with each message received before it is noted, on the network thread.
  std::function<void(DPNID sender, const std::string& text)> onReceive;

 private:
  static HRESULT Handle(void* context, DWORD id, void* message) {
    auto* self = static_cast<TestPeer*>(context);
    // The handler may call back into the peer.
    if (id == DPN_MSGID_CREATE_PLAYER) self->NoteLocal(static_cast<DPNMSG_CREATE_PLAYER*>(message));
    if (id == DPN_MSGID_RECEIVE && self->onReceive) {
      auto* receive = static_cast<DPNMSG_RECEIVE*>(message);
      self->onReceive(receive->dpnidSender,
                      std::string(reinterpret_cast<char*>(receive->pReceiveData), receive->dwReceiveDataSize));
    }
    std::lock_guard<std::mutex> hold(self->lock);
    self->Note(id, message);
    self->changed.notify_all();
    return S_OK;
  }

  void NoteLocal(DPNMSG_CREATE_PLAYER* message) {
    DPN_PLAYER_INFO info{};
    DWORD size = 0;
    EXPECT_EQ(peer->GetPeerInfo(message->dpnidPlayer, nullptr, &size, 0), DPNERR_BUFFERTOOSMALL);
    info.dwSize = sizeof info;
    if (peer->GetPeerInfo(message->dpnidPlayer, &info, &size, 0) == S_OK &&
        (info.dwPlayerFlags & DPNPLAYER_LOCAL)) {
      std::lock_guard<std::mutex> hold(lock);
      local = message->dpnidPlayer;
    }
  }

  void Note(DWORD id, void* message) {
    switch (id) {
      case DPN_MSGID_CREATE_PLAYER:
        created.push_back(static_cast<DPNMSG_CREATE_PLAYER*>(message)->dpnidPlayer);
        events.push_back("create");
        break;
      case DPN_MSGID_DESTROY_PLAYER:
        destroyed.push_back(static_cast<DPNMSG_DESTROY_PLAYER*>(message)->dpnidPlayer);
        events.push_back("destroy");
        break;
      case DPN_MSGID_HOST_MIGRATE:
        migrated.push_back(static_cast<DPNMSG_HOST_MIGRATE*>(message)->dpnidNewHost);
        events.push_back("migrate");
        break;
      case DPN_MSGID_RECEIVE: {
        auto* receive = static_cast<DPNMSG_RECEIVE*>(message);
        received.emplace_back(reinterpret_cast<char*>(receive->pReceiveData),
                              receive->dwReceiveDataSize);
        senders.push_back(receive->dpnidSender);
        break;
      }
      case DPN_MSGID_ENUM_HOSTS_RESPONSE: {
        auto* response = static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(message);
        const DPN_APPLICATION_DESC* session = response->pApplicationDescription;
        Answer answer{session->pwszSessionName, session->guidInstance, session->dwFlags, session->dwCurrentPlayers,
                      session->dwMaxPlayers, response->dwRoundTripLatencyMS, 0, u""};
        DWORD size = sizeof answer.port, type = 0;
        response->pAddressSender->GetComponentByName(DPNA_KEY_PORT, &answer.port, &size, &type);
        char16_t host[64] = {};
        size = sizeof host;
        response->pAddressSender->GetComponentByName(DPNA_KEY_HOSTNAME, host, &size, &type);
        answer.host = host;
        answers.push_back(answer);
        break;
      }
    }
  }
};

// A raw connection to a host's port, as a stranger or a hand-made peer would make.
inline net::Socket RawConnect(DWORD port) {
  sockaddr_in address;
  EXPECT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &address));
  return net::ConnectBefore(address, net::Clock::now() + kPatience);
}

// The same from a local address of the test's choice, as another machine would connect.
inline net::Socket ConnectFrom(const char* local, DWORD port) {
  sockaddr_in target, from;
  EXPECT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &target));
  EXPECT_TRUE(net::Resolve(local, 0, &from));
  return net::ConnectBefore(target, net::Clock::now() + kPatience, &from);
}

inline void RawSend(const net::Socket& socket, const std::vector<BYTE>& bytes) {
  EXPECT_TRUE(net::SendBefore(socket, bytes.data(), bytes.size(), net::Clock::now() + kPatience));
}

inline std::vector<BYTE> Frame(const std::string& text) {
  std::vector<BYTE> frame;
  wire::AppendFrame(frame, reinterpret_cast<const BYTE*>(text.data()), text.size());
  return frame;
}

// The other end closed the link within the while, and sent nothing more before it did.
inline bool HungUp(const net::Socket& socket, std::chrono::seconds patience) {
  const auto until = net::Clock::now() + patience;
  std::vector<BYTE> byte;
  for (;;) {
    const net::Io io = net::ReceiveSome(socket, byte, 1);
    if (io != net::Io::kWouldBlock) return io == net::Io::kClosed;
    if (net::Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A connection from a local address of the test's choice that says the session layer's hello:
// the host's answer, E_FAIL when none came.
inline HRESULT SayHelloFrom(const char* from, DWORD port, net::Socket* link) {
  *link = ConnectFrom(from, port);
  const std::vector<BYTE> hello = wire::Encode(wire::Hello{kGame});
  const auto deadline = net::Clock::now() + kPatience;
  BYTE welcomeBytes[wire::kWelcomeBytes];
  wire::Welcome welcome;
  if (!net::SendBefore(*link, hello.data(), hello.size(), deadline) ||
      !net::ReceiveBefore(*link, welcomeBytes, sizeof welcomeBytes, deadline) ||
      !wire::Decode(welcomeBytes, sizeof welcomeBytes, &welcome))
    return E_FAIL;
  return welcome.result;
}

constexpr DWORD kHostSeats = DPNSESSION_MIGRATE_HOST | DPNSESSION_HOSTSEATS;
