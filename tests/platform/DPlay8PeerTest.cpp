#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/FalseWarning.h"
#include "platform/dplay8/DPlay8.h"
#include "platform/dplay8/LogBudget.h"
#include "platform/dplay8/Socket.h"
#include "platform/dplay8/WireFormat.h"

namespace {

const GUID kGame = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kOtherGame = {0x87654321, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr auto kPatience = std::chrono::seconds(5);

IDirectPlay8Address* NewAddress(const char16_t* host, DWORD port) {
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

DPN_APPLICATION_DESC Description(const GUID& application, DWORD maxPlayers = 2,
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
net::Socket RawConnect(DWORD port) {
  sockaddr_in address;
  EXPECT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &address));
  return net::ConnectBefore(address, net::Clock::now() + kPatience);
}

// The same from a local address of the test's choice, as another machine would connect.
net::Socket ConnectFrom(const char* local, DWORD port) {
  sockaddr_in target, from;
  EXPECT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &target));
  EXPECT_TRUE(net::Resolve(local, 0, &from));
  return net::ConnectBefore(target, net::Clock::now() + kPatience, &from);
}

void RawSend(const net::Socket& socket, const std::vector<BYTE>& bytes) {
  EXPECT_TRUE(net::SendBefore(socket, bytes.data(), bytes.size(), net::Clock::now() + kPatience));
}

std::vector<BYTE> Frame(const std::string& text) {
  std::vector<BYTE> frame;
  wire::AppendFrame(frame, reinterpret_cast<const BYTE*>(text.data()), text.size());
  return frame;
}

// The other end closed the link within the while, and sent nothing more before it did.
bool HungUp(const net::Socket& socket, std::chrono::seconds patience) {
  const auto until = net::Clock::now() + patience;
  std::vector<BYTE> byte;
  for (;;) {
    const net::Io io = net::ReceiveSome(socket, byte, 1);
    if (io != net::Io::kWouldBlock) return io == net::Io::kClosed;
    if (net::Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

TEST(DPlay8Peer, OffersTcpIpAsTheOnlyServiceProvider) {
  TestPeer peer;
  DWORD size = 0, count = 0;
  ASSERT_EQ(peer.peer->EnumServiceProviders(&CLSID_DP8SP_TCPIP, nullptr, nullptr, &size, &count, 0),
            DPNERR_BUFFERTOOSMALL);
  std::vector<BYTE> buffer(size);
  auto* info = reinterpret_cast<DPN_SERVICE_PROVIDER_INFO*>(buffer.data());
  ASSERT_EQ(peer.peer->EnumServiceProviders(&CLSID_DP8SP_TCPIP, nullptr, info, &size, &count, 0),
            S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_TRUE(info->guid == CLSID_DP8SP_TCPIP);
  EXPECT_EQ(std::u16string(info->pwszName), u"TCP/IP");
  EXPECT_EQ(peer.peer->EnumServiceProviders(&kGame, nullptr, nullptr, &size, &count, 0),
            DPNERR_DOESNOTEXIST);
}

TEST(DPlay8Peer, SearchFindsTheHostedSessionOfItsApplicationOnly) {
  TestPeer host, searcher;
  DWORD port = host.Host();
  std::vector<Answer> answers = searcher.Search(port);
  // Every request of the search is answered; telling repeats apart is the caller's business.
  ASSERT_EQ(answers.size(), 3u);
  for (const Answer& answer : answers) {
    EXPECT_EQ(answer.name, u"Anna/Desert");
    EXPECT_TRUE(answer.instance == answers[0].instance);
    EXPECT_EQ(answer.current, 1u);
    EXPECT_EQ(answer.max, 2u);
    EXPECT_LT(answer.latency, 1000u);
    EXPECT_EQ(answer.host, u"127.0.0.1");
    EXPECT_EQ(answer.port, port);
  }
  EXPECT_TRUE(searcher.Search(port, kOtherGame).empty());
  host.peer->Close(0);
  EXPECT_TRUE(searcher.Search(port).empty());
}

TEST(DPlay8Peer, JoinedPeersExchangeMessagesInOrderWithoutLoopback) {
  TestPeer host, joiner;
  DWORD port = host.Host();
  ASSERT_EQ(joiner.Join(port), S_OK);
  ASSERT_TRUE(host.WaitUntil([&] { return host.created.size() == 2; }));
  ASSERT_TRUE(joiner.WaitUntil([&] { return joiner.created.size() == 2; }));
  EXPECT_EQ(host.local, host.created[0]);
  EXPECT_NE(joiner.local, 0u);
  EXPECT_NE(joiner.local, host.local);
  EXPECT_EQ(host.created[1], joiner.local);

  constexpr int kLines = 200;
  QOR_FALSE_WARNING_BEGIN("-Wrestrict")
  for (int i = 0; i < kLines; ++i) {
    ASSERT_EQ(host.Send("h" + std::to_string(i)), S_OK);
    ASSERT_EQ(joiner.Send("j" + std::to_string(i)), S_OK);
  }
  ASSERT_TRUE(host.WaitForReceived(kLines));
  ASSERT_TRUE(joiner.WaitForReceived(kLines));
  for (int i = 0; i < kLines; ++i) {
    EXPECT_EQ(host.received[i], "j" + std::to_string(i));
    EXPECT_EQ(joiner.received[i], "h" + std::to_string(i));
  }
  QOR_FALSE_WARNING_END
  // With loopback the sender gets its own message too.
  ASSERT_EQ(host.Send("both", 0), S_OK);
  ASSERT_TRUE(host.WaitForReceived(kLines + 1));
  ASSERT_TRUE(joiner.WaitForReceived(kLines + 1));
  EXPECT_EQ(host.received.back(), "both");
  EXPECT_EQ(joiner.received.back(), "both");
}

TEST(DPlay8Peer, RefusesAFullSessionAndAnotherApplication) {
  struct Case {
    DWORD maxPlayers;
    bool firstJoinerTakesTheSeat;
    GUID application;
    HRESULT expected;
  } cases[] = {
      {2, true, kGame, DPNERR_SESSIONFULL},
      {1, false, kGame, DPNERR_SESSIONFULL},
      {2, false, kOtherGame, DPNERR_INVALIDAPPLICATION},
  };
  for (const Case& c : cases) {
    TestPeer host, first, late;
    DWORD port = host.Host(kGame, c.maxPlayers);
    if (c.firstJoinerTakesTheSeat) {
      ASSERT_EQ(first.Join(port), S_OK);
    }
    EXPECT_EQ(late.Join(port, c.application), c.expected);
    EXPECT_EQ(late.Send("x"), DPNERR_NOCONNECTION);
    if (c.firstJoinerTakesTheSeat) {
      ASSERT_EQ(host.Send("still here"), S_OK);
      EXPECT_TRUE(first.WaitForReceived(1));
    }
  }
}

TEST(DPlay8Peer, ALeavingPlayerIsDestroyedAndTheHostRoleMigrates) {
  {
    TestPeer host, joiner;
    ASSERT_EQ(joiner.Join(host.Host()), S_OK);
    ASSERT_TRUE(host.WaitUntil([&] { return host.created.size() == 2; }));
    joiner.peer->Close(0);
    ASSERT_TRUE(host.WaitUntil([&] { return host.destroyed.size() == 1; }));
    EXPECT_EQ(host.destroyed[0], host.created[1]);
    EXPECT_TRUE(host.migrated.empty());
    EXPECT_TRUE(joiner.destroyed.empty()) << "a peer that leaves hears nothing more";
  }
  {
    TestPeer host, joiner;
    ASSERT_EQ(joiner.Join(host.Host()), S_OK);
    ASSERT_TRUE(joiner.WaitUntil([&] { return joiner.local != 0; }));
    host.peer->Close(0);
    ASSERT_TRUE(joiner.WaitUntil([&] { return joiner.migrated.size() == 1; }));
    EXPECT_EQ(joiner.events, (std::vector<std::string>{"create", "create", "destroy", "migrate"}));
    EXPECT_EQ(joiner.migrated[0], joiner.local);
  }
}

TEST(DPlay8Peer, LastMessagesBeforeCloseStillArrive) {
  TestPeer host, joiner;
  ASSERT_EQ(joiner.Join(host.Host()), S_OK);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(joiner.Send(std::string(1000, 'a' + i % 26)), S_OK);
  joiner.peer->Close(0);
  ASSERT_TRUE(host.WaitForReceived(50));
  EXPECT_EQ(host.received[49], std::string(1000, 'a' + 49 % 26));
}

TEST(DPlay8Peer, StrangersOnThePortAreDroppedAndTheSessionGoesOn) {
  TestPeer host, joiner;
  DWORD port = host.Host();
  ASSERT_EQ(joiner.Join(port), S_OK);

  sockaddr_in target;
  ASSERT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &target));
  net::Socket udp = net::OpenUdp(net::AnyAddress(0));
  net::SendDatagram(udp, {'h', 'e', 'l', 'l', 'o'}, target);
  net::SendDatagram(udp, std::vector<BYTE>(1500, 0xFF), target);

  net::Socket garbage = ConnectFrom("127.0.0.2", port);
  RawSend(garbage, std::vector<BYTE>(300, 0xAB));
  net::Socket oversized = ConnectFrom("127.0.0.3", port);
  RawSend(oversized, Frame(std::string(5000, 'x')));
  net::Socket wrongHello = ConnectFrom("127.0.0.4", port);
  std::vector<BYTE> hello = wire::Encode(wire::Hello{kGame});
  hello[3] = '9';
  RawSend(wrongHello, hello);
  net::Socket silent = RawConnect(port);

  // The host hangs up on each of them; the silent one too, once its time is up.
  for (const net::Socket* stranger : {&garbage, &oversized, &wrongHello}) EXPECT_TRUE(HungUp(*stranger, kPatience));
  ASSERT_EQ(host.Send("to joiner"), S_OK);
  ASSERT_EQ(joiner.Send("to host"), S_OK);
  ASSERT_TRUE(joiner.WaitForReceived(1));
  ASSERT_TRUE(host.WaitForReceived(1));
  EXPECT_EQ(joiner.received[0], "to joiner");
  EXPECT_EQ(host.received[0], "to host");
  EXPECT_EQ(host.created.size(), 2u);
  EXPECT_TRUE(host.destroyed.empty());
  TestPeer searcher;
  EXPECT_EQ(searcher.Search(port).size(), 3u);
}

// A connection from a local address of the test's choice that says the session layer's hello:
// the host's answer, E_FAIL when none came.
HRESULT SayHelloFrom(const char* from, DWORD port, net::Socket* link) {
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

// A hand-made peer that joined the host's session.
net::Socket RawJoin(DWORD port) {
  net::Socket raw;
  EXPECT_EQ(SayHelloFrom("127.0.0.1", port, &raw), S_OK);
  return raw;
}

// A player that sends more than a message may hold, or holds back the rest of one, loses its
// place in the session, which another player can then take.
TEST(DPlay8Peer, APlayerThatSendsAnOversizedMessageIsDropped) {
  TestPeer host;
  DWORD port = host.Host();
  net::Socket raw = RawJoin(port);
  std::vector<BYTE> bytes = Frame("first");
  std::vector<BYTE> big = Frame(std::string(kDPlay8MaxMessageBytes + 1, '#'));
  bytes.insert(bytes.end(), big.begin(), big.end());
  std::vector<BYTE> last = Frame("never read");
  bytes.insert(bytes.end(), last.begin(), last.end());
  RawSend(raw, bytes);
  ASSERT_TRUE(host.WaitUntil([&] { return host.destroyed.size() == 1; }));
  EXPECT_TRUE(HungUp(raw, kPatience));
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_EQ(host.received[0], "first");

  TestPeer joiner;
  EXPECT_EQ(joiner.Join(port), S_OK);
  EXPECT_EQ(host.Send(std::string(kDPlay8MaxMessageBytes + 1, 'x')), DPNERR_SENDTOOLARGE);
  ASSERT_EQ(host.Send(std::string(kDPlay8MaxMessageBytes, 'z')), S_OK);
  ASSERT_TRUE(joiner.WaitForReceived(1));
  EXPECT_EQ(joiner.received[0], std::string(kDPlay8MaxMessageBytes, 'z'));
}

TEST(DPlay8Peer, APlayerThatLeavesAMessageUnfinishedIsDropped) {
  TestPeer host;
  DWORD port = host.Host();
  net::Socket raw = RawJoin(port);
  std::vector<BYTE> frame = Frame("slow but whole");
  const std::vector<BYTE> head(frame.begin(), frame.begin() + 7), tail(frame.begin() + 7, frame.end());
  RawSend(raw, head);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  RawSend(raw, tail);
  ASSERT_TRUE(host.WaitForReceived(1));
  EXPECT_EQ(host.received[0], "slow but whole");

  const auto sent = net::Clock::now();
  RawSend(raw, head);
  EXPECT_TRUE(HungUp(raw, std::chrono::seconds(15)));
  const auto held = net::Clock::now() - sent;
  EXPECT_GE(held, std::chrono::seconds(4));
  EXPECT_LE(held, std::chrono::seconds(10));
  ASSERT_TRUE(host.WaitUntil([&] { return host.destroyed.size() == 1; }));
  EXPECT_EQ(host.received.size(), 1u);
  TestPeer joiner;
  EXPECT_EQ(joiner.Join(port), S_OK);
}

TEST(DPlay8Peer, ClosedPeerInitializesAndHostsAgainAtOnce) {
  TestPeer first;
  DWORD port = first.Host();
  ASSERT_EQ(first.peer->Close(0), S_OK);
  EXPECT_EQ(first.Send("x"), DPNERR_UNINITIALIZED);
  ASSERT_EQ(first.peer->Initialize(&first, [](void*, DWORD, void*) { return S_OK; }, 0), S_OK);
  DPN_APPLICATION_DESC description = Description(kGame, 2, u"again");
  IDirectPlay8Address* device = NewAddress(u"127.0.0.1", port);
  EXPECT_EQ(first.peer->Host(&description, &device, 1, 0), S_OK);
  EXPECT_EQ(first.peer->Host(&description, &device, 1, 0), DPNERR_ALREADYCONNECTED);
  device->Release();
  TestPeer searcher;
  std::vector<Answer> answers = searcher.SearchUntilFound(port);
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers[0].name, u"again");
}

TEST(DPlay8Peer, JoiningWhereNobodyHostsFails) {
  TestPeer lonely;
  DWORD port = lonely.Host();
  lonely.peer->Close(0);
  TestPeer joiner;
  EXPECT_EQ(joiner.Join(port), DPNERR_NOCONNECTION);
  EXPECT_EQ(joiner.Send("x"), DPNERR_NOCONNECTION);
}

// The refusal of a host that turned the connection away before its hello, and its hanging up.
bool TurnedAway(const net::Socket& socket) {
  BYTE bytes[wire::kWelcomeBytes];
  wire::Welcome welcome;
  return net::ReceiveBefore(socket, bytes, sizeof bytes, net::Clock::now() + kPatience) &&
         wire::Decode(bytes, sizeof bytes, &welcome) && welcome.result == DPNERR_HOSTREJECTEDCONNECTION &&
         HungUp(socket, kPatience);
}

// A connection gone within the while, whether it was told why first or not.
bool GoneWithin(const net::Socket& socket, std::chrono::milliseconds patience) {
  const auto until = net::Clock::now() + patience;
  std::vector<BYTE> bytes;
  for (;;) {
    const net::Io io = net::ReceiveSome(socket, bytes, 64);
    if (io == net::Io::kClosed) return true;
    if (net::Clock::now() > until) return false;
    if (io == net::Io::kWouldBlock) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A program that keeps every waiting place of the host busy from its own address, opening new
// connections as the old ones expire, still leaves a place for a joiner from elsewhere: its
// first connection keeps the whole while, those beyond its share a short one or none.
TEST(DPlay8Peer, ConnectionsWaitingFromOneAddressLeaveRoomForOthers) {
  TestPeer host;
  DWORD port = host.Host();
  std::vector<net::Socket> silent;
  const auto start = net::Clock::now();
  for (int i = 0; i < 6; ++i) {
    silent.push_back(ConnectFrom("127.0.0.2", port));
    ASSERT_TRUE(silent.back().Valid());
  }
  TestPeer joiner;
  EXPECT_EQ(joiner.Join(port), S_OK);
  for (size_t i = 1; i < silent.size(); ++i) EXPECT_TRUE(GoneWithin(silent[i], std::chrono::seconds(3))) << i;
  ASSERT_LT(net::Clock::now() - start, std::chrono::milliseconds(4500)) << "too slow a machine to tell the whiles apart";
  std::vector<BYTE> bytes;
  EXPECT_EQ(net::ReceiveSome(silent[0], bytes, 1), net::Io::kWouldBlock) << "the first keeps its place";
}

// A stranger at the joiner's own address (the same machine, a shared router) that holds the
// address's place and keeps misbehaving does not keep the joiner out while places are free.
TEST(DPlay8Peer, AJoinerAtTheAddressOfAStrangerThatKeepsMisbehavingIsWelcomed) {
  TestPeer host;
  const DWORD port = host.Host(kGame, 2, u"Anna/Desert", DPNSESSION_MIGRATE_HOST | DPNSESSION_HOSTSEATS);
  for (int i = 0; i < 3; ++i) {
    net::Socket left;
    ASSERT_EQ(SayHelloFrom("127.0.0.2", port, &left), S_OK) << i;
    left.Close();
    // Taken in once a hello from elsewhere is answered after the hang-up.
    net::Socket after;
    ASSERT_EQ(SayHelloFrom(("127.0.1." + std::to_string(i + 1)).c_str(), port, &after), S_OK);
  }
  net::Socket stranger = ConnectFrom("127.0.0.2", port);
  ASSERT_TRUE(stranger.Valid());
  net::Socket joiner;
  EXPECT_EQ(SayHelloFrom("127.0.0.2", port, &joiner), S_OK);
}

// Four addresses, as four machines of a network would, take every waiting place and keep it; a
// joiner gets in within its handshake all the same, in place of the one that waited longest.
TEST(DPlay8Peer, FourAddressesHoldingTheWaitingPlacesMakeRoomForAJoiner) {
  TestPeer host;
  DWORD port = host.Host();
  std::vector<net::Socket> silent;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
    silent.push_back(ConnectFrom(from, port));
    ASSERT_TRUE(silent.back().Valid());
  }
  // The host takes waiting connections in before it answers a search that came after them.
  TestPeer joiner;
  ASSERT_FALSE(joiner.SearchUntilFound(port).empty());
  EXPECT_EQ(joiner.Join(port), S_OK) << "turned away at once when no place is made";
  EXPECT_TRUE(HungUp(silent[0], kPatience)) << "the one that waited longest";
  std::vector<BYTE> bytes;
  for (size_t i = 1; i < silent.size(); ++i) EXPECT_EQ(net::ReceiveSome(silent[i], bytes, 1), net::Io::kWouldBlock) << i;
}

// The host drops a player: both sides see the other leave, and the seat is free for someone
// else, from the dropped one's address too (the same machine, a shared router).
TEST(DPlay8Peer, APlayerTheHostDropsLeavesTheSeatToOthers) {
  TestPeer host, dropped;
  DWORD port = host.Host();
  ASSERT_EQ(dropped.Join(port), S_OK);
  ASSERT_TRUE(host.WaitUntil([&] { return host.created.size() == 2; }));
  const DPNID player = host.created[1];
  EXPECT_EQ(dropped.peer->DestroyPeer(host.created[0], nullptr, 0, 0), DPNERR_NOTALLOWED) << "only the host drops";
  ASSERT_EQ(host.peer->DestroyPeer(player, nullptr, 0, 0), S_OK);
  ASSERT_TRUE(host.WaitUntil([&] { return host.destroyed.size() == 1; }));
  EXPECT_EQ(host.destroyed[0], player);
  ASSERT_TRUE(dropped.WaitUntil([&] { return dropped.destroyed.size() == 1; }));
  EXPECT_EQ(host.peer->DestroyPeer(player, nullptr, 0, 0), DPNERR_INVALIDPLAYER);

  TestPeer again;
  EXPECT_EQ(again.Join(port), S_OK);
}

// A source that searches without pause is answered a few times a second, so that it cannot
// make the host send more than a trickle; a searcher elsewhere is answered as always.
TEST(DPlay8Peer, SearchesFromOneSourceAreAnsweredAtABoundedRate) {
  TestPeer host;
  DWORD port = host.Host();
  sockaddr_in target, from;
  ASSERT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &target));
  ASSERT_TRUE(net::Resolve("127.0.0.2", 0, &from));
  net::Socket flood = net::OpenUdp(from);
  ASSERT_TRUE(flood.Valid());
  const std::vector<BYTE> request = wire::Encode(wire::EnumRequest{kGame, 1});
  const auto start = net::Clock::now();
  for (int i = 0; i < 3000; ++i) {
    net::SendDatagram(flood, request, target);
    if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto seconds = std::chrono::duration<double>(net::Clock::now() - start).count();
  int answers = 0;
  std::vector<BYTE> datagram;
  sockaddr_in sender;
  while (net::ReceiveDatagram(flood, datagram, &sender)) ++answers;
  EXPECT_GT(answers, 0);
  EXPECT_LE(answers, 8 + static_cast<int>(4 * seconds) + 1);
  TestPeer searcher;
  EXPECT_EQ(searcher.Search(port).size(), 3u);
}

TEST(LogBudget, AfterABurstOneLineASecondGoesOutAndTheCountOfThoseLeftOutWhenTheirSecondEnds) {
  net::LogBudget budget;
  const net::Clock::time_point start{};
  for (uint32_t i = 0; i < net::LogBudget::kBurst; ++i) ASSERT_TRUE(budget.Take(start)) << i;
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(budget.Take(start + std::chrono::milliseconds(i)));
  uint64_t leftOut = 0;
  EXPECT_FALSE(budget.TakeLeftOut(start + std::chrono::milliseconds(999), &leftOut));
  EXPECT_EQ(budget.LeftOutDue(), start + std::chrono::seconds(1));
  // Due with no further line to carry it.
  ASSERT_TRUE(budget.TakeLeftOut(start + std::chrono::seconds(1), &leftOut));
  EXPECT_EQ(leftOut, 1000u);
  EXPECT_FALSE(budget.TakeLeftOut(start + std::chrono::seconds(9), &leftOut));
  EXPECT_TRUE(budget.Take(start + std::chrono::seconds(1)));
  EXPECT_FALSE(budget.Take(start + std::chrono::milliseconds(1500)));
  EXPECT_EQ(budget.LeftOutDue(), start + std::chrono::seconds(2));
  // A quiet hour earns one burst, no more.
  const auto later = start + std::chrono::hours(1);
  ASSERT_TRUE(budget.TakeLeftOut(later, &leftOut));
  EXPECT_EQ(leftOut, 1u);
  for (uint32_t i = 0; i < net::LogBudget::kBurst; ++i) ASSERT_TRUE(budget.Take(later)) << i;
  EXPECT_FALSE(budget.Take(later));
}

// What the process writes to stderr, where the session layer logs, from its making on; it can
// be read while it is written.
class CapturedLog {
 public:
  CapturedLog() : m_file(std::tmpfile()), m_saved(dup(STDERR_FILENO)) {
    fflush(stderr);
    dup2(fileno(m_file), STDERR_FILENO);
  }
  ~CapturedLog() {
    fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
    fclose(m_file);
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::string Text() const {
    std::string text;
    char chunk[4096];
    ssize_t got;
    while ((got = pread(fileno(m_file), chunk, sizeof chunk, static_cast<off_t>(text.size()))) > 0)
      text.append(chunk, static_cast<size_t>(got));
    return text;
  }

 private:
  FILE* m_file;
  int m_saved;
};

// A host, and a socket that sends it stray datagrams; the log is captured from then on.
struct StrayDatagrams {
  StrayDatagrams() : port(host.Host()) {
    EXPECT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &target));
  }
  // One in each fifty is followed by a short pause, so that the host reads rather than drops.
  void Send(int i) {
    net::SendDatagram(udp, {BYTE(i)}, target);
    if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  TestPeer host;
  DWORD port;
  sockaddr_in target{};
  net::Socket udp = net::OpenUdp(net::AnyAddress(0));
  CapturedLog log;
};

// Each datagram that is no search is a line of the log; a flood of them writes only a few.
TEST(DPlay8Peer, AFloodOfStrayDatagramsLogsAFewLines) {
  StrayDatagrams strays;
  for (int i = 0; i < 3000; ++i) strays.Send(i);
  // The host answers a search after it has read what came before.
  TestPeer searcher;
  EXPECT_FALSE(searcher.SearchUntilFound(strays.port).empty());
  const std::string log = strays.log.Text();
  const auto lines = std::count(log.begin(), log.end(), '\n');
  EXPECT_LE(lines, net::LogBudget::kBurst + 10);
}

// Strangers' lines are budgeted, the session's own are not: while strays use up the budget, a
// connection that says nothing is still logged as it is dropped, and the count of the lines
// left out is written when its second ends, though no line follows.
TEST(DPlay8Peer, ASilentConnectionDroppedDuringAFloodOfStraysIsLoggedAndSoIsTheCountLeftOut) {
  StrayDatagrams strays;
  const auto start = net::Clock::now();
  net::Socket silent = RawConnect(strays.port);
  std::vector<BYTE> byte;
  net::Io silence = net::Io::kWouldBlock;
  for (int i = 0; silence == net::Io::kWouldBlock && net::Clock::now() < start + std::chrono::seconds(30); ++i) {
    strays.Send(i);
    silence = net::ReceiveSome(silent, byte, 1);
  }
  EXPECT_EQ(silence, net::Io::kClosed);
  // A loaded host may still be reading the flood into a second within its budget: once the log is
  // quiet, a last burst that overruns the budget ends the test's lines for certain.
  std::string log;
  for (const auto quietUntil = net::Clock::now() + std::chrono::seconds(30); net::Clock::now() < quietUntil;) {
    const std::string before = strays.log.Text();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (strays.log.Text() == before) break;
  }
  for (int i = 0; i < 10 * int(net::LogBudget::kBurst); ++i) net::SendDatagram(strays.udp, {BYTE(i)}, strays.target);
  const auto countIsLast = [&] {
    log = strays.log.Text();
    const size_t last = log.rfind('\n', log.size() - 2);
    return last != std::string::npos && log.find("lines more were not logged", last) != std::string::npos;
  };
  const auto until = net::Clock::now() + std::chrono::seconds(10);
  while (!countIsLast() && net::Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(countIsLast()) << log;
  EXPECT_NE(log.find("said nothing in time; dropped"), std::string::npos) << log;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(net::Clock::now() - start).count();
  EXPECT_LE(std::count(log.begin(), log.end(), '\n'), net::LogBudget::kBurst + 2 * (seconds + 1) + 2);
}

constexpr DWORD kHostSeats = DPNSESSION_MIGRATE_HOST | DPNSESSION_HOSTSEATS;

// A host that seats its players itself keeps each joiner that said hello as its guest: no player,
// no place taken, the session answered with the flags the wire always carried. A guest's
// messages reach the host, which seats one; the other is dropped at its time, and the host hears
// of no player leaving.
TEST(DPlay8Peer, AHostThatSeatsItsPlayersKeepsJoinersAsGuestsUntilItSeatsOne) {
  TestPeer host, seated, searcher;
  const DWORD port = host.Host(kGame, 2, u"Anna/Desert", kHostSeats);
  ASSERT_EQ(seated.Join(port), S_OK);
  net::Socket unseated;
  ASSERT_EQ(SayHelloFrom("127.0.0.2", port, &unseated), S_OK) << "a guest takes no place";
  std::vector<Answer> answers = searcher.SearchUntilFound(port);
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers[0].current, 1u);
  EXPECT_EQ(answers[0].flags, DWORD{DPNSESSION_MIGRATE_HOST});
  ASSERT_EQ(host.Send("to no player yet"), S_OK);
  ASSERT_EQ(seated.Send("seat me"), S_OK);
  RawSend(unseated, Frame("me too"));
  ASSERT_TRUE(host.WaitForReceived(2));
  EXPECT_EQ(host.created.size(), 1u) << "the host alone is a player";
  const bool seatedFirst = host.received[0] == "seat me";
  const DPNID guest = host.senders[seatedFirst ? 0 : 1], other = host.senders[seatedFirst ? 1 : 0];

  ASSERT_EQ(host.peer->SeatGuest(guest), S_OK);
  ASSERT_TRUE(host.WaitUntil([&] { return host.created.size() == 2; }));
  EXPECT_EQ(host.created[1], guest);
  EXPECT_EQ(host.peer->SeatGuest(guest), DPNERR_INVALIDPLAYER) << "a player already";
  EXPECT_EQ(host.peer->SeatGuest(other), DPNERR_SESSIONFULL);
  answers = searcher.SearchUntilFound(port);
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers[0].current, 2u);
  ASSERT_EQ(host.Send("to the player"), S_OK);
  ASSERT_TRUE(seated.WaitForReceived(1));
  EXPECT_EQ(seated.received, std::vector<std::string>{"to the player"});

  EXPECT_TRUE(HungUp(unseated, std::chrono::seconds(10))) << "with nothing sent to it";
  EXPECT_TRUE(host.destroyed.empty());
}

// An address that keeps breaking off or keeping silent has only a short while for its hello,
// and none once every place is taken: the next joiner after a silent stranger from there has the
// whole while, a program there that says hello and hangs up over and over soon has not.
TEST(DPlay8Peer, AnAddressThatKeepsMisbehavingHasAShortWhileAndNoPlaceWhenAllAreTaken) {
  TestPeer host;
  const DWORD port = host.Host(kGame, 2, u"Anna/Desert", kHostSeats);
  net::Socket silent, next;
  ASSERT_EQ(SayHelloFrom("127.0.0.2", port, &silent), S_OK);
  EXPECT_TRUE(HungUp(silent, std::chrono::seconds(15)));
  EXPECT_EQ(SayHelloFrom("127.0.0.2", port, &next), S_OK) << "the next from there";

  for (int i = 0; i < 3; ++i) {
    net::Socket link, after;
    EXPECT_EQ(SayHelloFrom("127.0.0.3", port, &link), S_OK) << i;
    link.Close();
    // Answered from elsewhere once the host has taken the hang-up in.
    const std::string elsewhere = "127.0.1." + std::to_string(i + 1);
    EXPECT_EQ(SayHelloFrom(elsewhere.c_str(), port, &after), S_OK) << i;
  }
  const auto connected = net::Clock::now();
  net::Socket quiet = ConnectFrom("127.0.0.3", port);
  EXPECT_TRUE(HungUp(quiet, std::chrono::seconds(15)));
  EXPECT_LT(net::Clock::now() - connected, std::chrono::seconds(4)) << "a short while";

  std::vector<net::Socket> holders;
  for (const char* from : {"127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"}) holders.push_back(ConnectFrom(from, port));
  // The host has taken them in once it answers a search that came after them.
  TestPeer searcher;
  ASSERT_FALSE(searcher.SearchUntilFound(port).empty());
  EXPECT_TRUE(TurnedAway(ConnectFrom("127.0.0.3", port)));
  net::Socket fresh;
  EXPECT_EQ(SayHelloFrom("127.0.0.8", port, &fresh), S_OK) << "a fresh address makes room";
  EXPECT_EQ(host.created.size(), 1u);
  EXPECT_TRUE(host.destroyed.empty());
}

// A guest has one message, which seats it or not: what it sent with that one reaches the host
// once it is seated, and a guest that is not seated on it and says more is dropped at once.
TEST(DPlay8Peer, AGuestHasOneMessageBeforeItsSeat) {
  for (const bool seat : {true, false}) {
    SCOPED_TRACE(seat ? "seated on its first message" : "not seated");
    TestPeer host;
    host.onReceive = [&](DPNID sender, const std::string&) {
      if (seat) host.peer->SeatGuest(sender);
    };
    const DWORD port = host.Host(kGame, 2, u"Anna/Desert", kHostSeats);
    net::Socket guest;
    ASSERT_EQ(SayHelloFrom("127.0.0.2", port, &guest), S_OK);
    std::vector<BYTE> bytes = Frame("first");
    const std::vector<BYTE> second = Frame("second");
    bytes.insert(bytes.end(), second.begin(), second.end());
    const auto sent = net::Clock::now();
    RawSend(guest, bytes);
    if (seat) {
      ASSERT_TRUE(host.WaitForReceived(2));
      EXPECT_EQ(host.received, (std::vector<std::string>{"first", "second"}));
      EXPECT_EQ(net::ReceiveSome(guest, bytes, 1), net::Io::kWouldBlock);
    } else {
      EXPECT_TRUE(HungUp(guest, std::chrono::seconds(10)));
      EXPECT_LT(net::Clock::now() - sent, std::chrono::seconds(3)) << "at once, not at its time";
      std::lock_guard<std::mutex> hold(host.lock);
      EXPECT_EQ(host.received, std::vector<std::string>{"first"});
    }
  }
}

// A connection begun from there, not waited for: the system keeps asking while the host's
// queue of connections is full.
net::Socket BeginConnection(const char* local, DWORD port) {
  sockaddr_in target, from;
  EXPECT_TRUE(net::Resolve("127.0.0.1", static_cast<uint16_t>(port), &target));
  EXPECT_TRUE(net::Resolve(local, 0, &from));
  net::Socket s(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (bind(s.Fd(), reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0)
    connect(s.Fd(), reinterpret_cast<const sockaddr*>(&target), sizeof target);
  return s;
}

// Connections from two hundred and fifty addresses, thousands a second, take every waiting
// place of the host again and again: a joiner is answered all the same, trying again within its
// while when the host let it go before its hello came (its thread may be put aside between its
// connection and its hello on a loaded machine).
TEST(DPlay8Peer, AJoinerAmongAFloodOfConnectionsIsAnswered) {
  TestPeer host;
  const DWORD port = host.Host();
  std::atomic<bool> stop{false};
  std::atomic<int> made{0};
  std::thread flood([&] {
    std::deque<net::Socket> open;
    for (int i = 0; !stop; ++i) {
      const std::string from = "127.0.2." + std::to_string(1 + i % 250);
      open.push_back(BeginConnection(from.c_str(), port));
      if (open.size() > 500) open.pop_front();
      ++made;
      if (i % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const auto until = net::Clock::now() + kPatience;
  while (made < 1000 && net::Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  constexpr int kTries = 20;
  std::vector<HRESULT> answers;
  for (int i = 0; i < kTries; ++i) {
    TestPeer joiner;
    answers.push_back(joiner.Join(port));
  }
  stop = true;
  flood.join();

  // Welcomed, whether the seat was still free or not.
  for (int i = 0; i < kTries; ++i)
    EXPECT_TRUE(answers[i] == S_OK || answers[i] == DPNERR_SESSIONFULL) << i << ": " << std::hex << answers[i];
}
