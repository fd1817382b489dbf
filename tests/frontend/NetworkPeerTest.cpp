#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSession.h"
#include "frontend/AnsiText.h"
#include "frontend/CNetworkPeer.h"
#include "frontend/NetworkLine.h"
#include "core/qorScene.h"

namespace {

std::string Text(const char* format, HRESULT code) {
  char text[128];
  snprintf(text, sizeof text, format, code);
  return text;
}

// "<name>/<milliseconds> ms", as the session list shows a session.
bool isListedAs(NetworkSession* session, const std::string& name) {
  std::string shown = WideToAnsi(session->displayName.data(), session->displayName.size());
  std::string prefix = name + "/", suffix = " ms";
  if (shown.size() <= prefix.size() + suffix.size() || shown.rfind(prefix, 0) != 0 ||
      shown.compare(shown.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  std::string number = shown.substr(prefix.size(), shown.size() - prefix.size() - suffix.size());
  return number.find_first_not_of("0123456789") == std::string::npos;
}

struct Player {
  Player() { EXPECT_EQ(peer.Init(kQuenmarApplication), S_OK) << peer.GetLastErrorText(); }
  ~Player() { peer.Shutdown(); }
  // Finds the host on loopback and joins its session, as its guest until it says "#JOINED".
  HRESULT Join(int port) {
    EXPECT_TRUE(FindSession(peer, port));
    return peer.ConnectToSession(0);
  }
  // Joins and takes the seat: the host's peer yields the "#JOINED".
  void Sit(Player& host, int port) {
    ASSERT_EQ(Join(port), S_OK) << peer.GetLastErrorText();
    ASSERT_EQ(peer.SendText("#JOINED player"), S_OK);
    ASSERT_EQ(WaitForLines(host.peer, 1), std::vector<std::string>{"#JOINED player"});
  }
  int SessionCount() {
    int count = 0;
    while (peer.GetSession(count)) ++count;
    return count;
  }
  CNetworkPeer peer;
};

class NetworkPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.SetSetting("NetBindAddress", "127.0.0.1");
    scene.SetSetting("NetSearchAddress", "127.0.0.1");
  }

  // Hosts on the first free port of a stretch picked at random; the port, or 0.
  int Host(CNetworkPeer& peer, const char* name = "Anna/Desert") {
    int first = RandomTestPort();
    for (int port = first; port < first + 50; ++port) {
      scene.SetSetting("NetPort", std::to_string(port));
      if (SUCCEEDED(peer.HostSession(name, 2))) return port;
    }
    ADD_FAILURE() << "no free port from " << first;
    return 0;
  }

  qorScene scene;
};

}  // namespace

TEST_F(NetworkPeerTest, HostAndJoinerExchangeLinesBothWaysInOrder) {
  Player host, joiner;
  int port = Host(host.peer);
  EXPECT_EQ(host.peer.GetLastErrorText(), "Currently Hosting...\n");
  EXPECT_TRUE(host.peer.IsHosting());

  ASSERT_TRUE(FindSession(joiner.peer, port));
  ASSERT_EQ(joiner.SessionCount(), 1);
  NetworkSession* session = joiner.peer.GetSession(0);
  EXPECT_TRUE(isListedAs(session, "Anna/Desert"));
  EXPECT_EQ(session->description.dwMaxPlayers, 2u);
  EXPECT_EQ(session->description.pwszSessionName, nullptr);

  joiner.Sit(host, port);
  EXPECT_FALSE(joiner.peer.IsHosting());
  ASSERT_TRUE(PollUntil([&] { return joiner.peer.GetLocalPlayer() && host.peer.GetLocalPlayer(); }));
  EXPECT_NE(joiner.peer.GetLocalPlayer(), host.peer.GetLocalPlayer());

  constexpr int kLines = 100;
  for (int i = 0; i < kLines; ++i) {
    ASSERT_EQ(host.peer.SendText("#MAP %d", i), S_OK);
    ASSERT_EQ(joiner.peer.SendText("chat %d", i), S_OK);
  }
  ASSERT_EQ(host.peer.SendText("%s", "Fran\xE7" "ais \x80 100%"), S_OK);
  std::vector<std::string> atJoiner = WaitForLines(joiner.peer, kLines + 1);
  std::vector<std::string> atHost = WaitForLines(host.peer, kLines);
  ASSERT_EQ(atJoiner.size(), kLines + 1u);
  ASSERT_EQ(atHost.size(), static_cast<size_t>(kLines));
  for (int i = 0; i < kLines; ++i) {
    EXPECT_EQ(atJoiner[i], "#MAP " + std::to_string(i));
    EXPECT_EQ(atHost[i], "chat " + std::to_string(i));
  }
  EXPECT_EQ(atJoiner[kLines], "Fran\xE7" "ais \x80 100%");
}

TEST_F(NetworkPeerTest, LinesAreCutTo511CharactersBothWhenSentAndWhenReceived) {
  Player host, joiner;
  int port = Host(host.peer);
  joiner.Sit(host, port);
  ASSERT_EQ(joiner.peer.SendText("%s", std::string(600, 'x').c_str()), S_OK);
  std::vector<std::string> lines = WaitForLines(host.peer, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string(511, 'x'));
  host.peer.Reset();

  // Another program on the session may send what the game never would.
  port = Host(host.peer);
  IDirectPlay8Peer* raw = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DirectPlay8Peer, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDirectPlay8Peer, reinterpret_cast<void**>(&raw)),
            S_OK);
  ASSERT_EQ(raw->Initialize(nullptr, [](void*, DWORD, void*) { return S_OK; }, 0), S_OK);
  IDirectPlay8Address* address = nullptr;
  CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER,
                   IID_IDirectPlay8Address, reinterpret_cast<void**>(&address));
  address->SetSP(&CLSID_DP8SP_TCPIP);
  DWORD where = static_cast<DWORD>(port);
  address->AddComponent(DPNA_KEY_PORT, &where, sizeof where, DPNA_DATATYPE_DWORD);
  DPN_APPLICATION_DESC description{};
  description.dwSize = sizeof description;
  description.guidApplication = kQuenmarApplication;
  ASSERT_EQ(raw->Connect(&description, address, nullptr, DPNCONNECT_SYNC), S_OK);
  address->Release();

  struct Case {
    std::u16string sent;
    std::string line;
  } cases[] = {
      {std::u16string(u"#JOINED raw\0", 12), "#JOINED raw"},  // the seat first
      {std::u16string(512, u'y'), std::string(511, 'y')},  // no NUL, longer than a line
      {std::u16string(u"ab\0cd", 5), "ab"},
      {u"\u0416\u00E7\u20AC", "?\xE7\x80"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    DPN_BUFFER_DESC buffer{static_cast<DWORD>(c.sent.size() * 2),
                           reinterpret_cast<BYTE*>(const_cast<char16_t*>(c.sent.data()))};
    ASSERT_EQ(raw->SendTo(DPNID_ALL_PLAYERS_GROUP, &buffer, 1, 0, DPNSEND_NOLOOPBACK), S_OK);
  }
  std::vector<std::string> received = WaitForLines(host.peer, std::size(cases));
  ASSERT_EQ(received.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(received[i], cases[i].line) << i;
  raw->Close(0);
  raw->Release();
}

TEST_F(NetworkPeerTest, SearchingTwiceListsTheSessionOnceAndAFullSessionNotAtAll) {
  Player host, searcher, joiner;
  int port = Host(host.peer);
  // An empty host name and no port search the configured address on the configured port.
  for (int search = 0; search < 2; ++search) {
    ASSERT_TRUE(PollUntil([&] { return searcher.peer.EnumerateSessions("", -1) == S_OK && searcher.SessionCount(); }));
    EXPECT_EQ(searcher.SessionCount(), 1) << "search " << search;
  }
  joiner.Sit(host, port);
  ASSERT_EQ(searcher.peer.EnumerateSessions("127.0.0.1", port), S_OK);
  EXPECT_EQ(searcher.SessionCount(), 0);
}

TEST_F(NetworkPeerTest, AThirdPeerIsRefused) {
  Player host, joiner, third;
  int port = Host(host.peer);
  ASSERT_TRUE(FindSession(third.peer, port));
  joiner.Sit(host, port);
  EXPECT_EQ(third.peer.ConnectToSession(0), DPNERR_SESSIONFULL);
  EXPECT_EQ(third.peer.GetLastErrorText(),
            Text("Failed Connecting to Host:  0x%x\n", DPNERR_SESSIONFULL) + "The session is full.");
  EXPECT_EQ(third.peer.ConnectToSession(1), E_FAIL);
  EXPECT_EQ(third.peer.GetLastErrorText(), "Failed Locating Host with ID:  1\n");
  ASSERT_EQ(host.peer.SendText("still two of us"), S_OK);
  EXPECT_EQ(WaitForLines(joiner.peer, 1), std::vector<std::string>{"still two of us"});
}

TEST_F(NetworkPeerTest, ClosingOneSideGivesTheOtherTerminate) {
  {
    Player host, joiner;
    joiner.Sit(host, Host(host.peer));
    ASSERT_TRUE(PollUntil([&] { return joiner.peer.GetLocalPlayer() != 0; }));
    joiner.peer.Reset();
    EXPECT_EQ(WaitForLines(host.peer, 1), std::vector<std::string>{kPlayerLeft});
    EXPECT_TRUE(host.peer.IsHosting());
  }
  {
    Player host, joiner;
    joiner.Sit(host, Host(host.peer));
    ASSERT_TRUE(PollUntil([&] { return joiner.peer.GetLocalPlayer() != 0; }));
    host.peer.Shutdown();
    EXPECT_EQ(WaitForLines(joiner.peer, 1), std::vector<std::string>{kPlayerLeft});
    // The one left over becomes the host.
    EXPECT_TRUE(PollUntil([&] { return joiner.peer.IsHosting(); }));
  }
}

TEST_F(NetworkPeerTest, AfterResetThePeerHostsAgainAtOnce) {
  Player host, searcher;
  int port = Host(host.peer, "first");
  host.peer.QueueLine("of the first session");
  ASSERT_EQ(host.peer.Reset(), S_OK);
  NetworkMessage left;
  EXPECT_FALSE(host.peer.TakeMessage(&left)) << "what the first session left waiting is gone";
  EXPECT_FALSE(host.peer.IsHosting());
  EXPECT_EQ(host.peer.GetLocalPlayer(), 0u);
  ASSERT_EQ(host.peer.HostSession("second", 2), S_OK) << host.peer.GetLastErrorText();
  ASSERT_TRUE(FindSession(searcher.peer, port));
  ASSERT_EQ(searcher.SessionCount(), 1);
  EXPECT_TRUE(isListedAs(searcher.peer.GetSession(0), "second"));
}

// A hosting peer opened again closes its session and hosts anew; the sanitizers see no leak.
TEST_F(NetworkPeerTest, APeerOpenedAgainStartsAfresh) {
  Player host, searcher;
  const int first = Host(host.peer, "first");
  ASSERT_EQ(host.peer.Init(kQuenmarApplication), S_OK) << host.peer.GetLastErrorText();
  EXPECT_FALSE(host.peer.IsHosting());
  searcher.peer.EnumerateSessions("127.0.0.1", first);
  EXPECT_EQ(searcher.SessionCount(), 0) << "the first opening still answers";
  int port = Host(host.peer, "second");
  ASSERT_TRUE(FindSession(searcher.peer, port));
  ASSERT_EQ(searcher.SessionCount(), 1);
  EXPECT_TRUE(isListedAs(searcher.peer.GetSession(0), "second"));
}

TEST_F(NetworkPeerTest, WithoutAPeerEverySessionVerbFailsWithItsMessage) {
  CNetworkPeer idle;
  EXPECT_EQ(idle.GetLastErrorText(), "No error");
  EXPECT_EQ(idle.HostSession("x", 2), E_FAIL);
  EXPECT_EQ(idle.GetLastErrorText(), Text("Failed Hosting:  0x%X\n", E_FAIL));
  EXPECT_EQ(idle.EnumerateSessions("127.0.0.1", 1), E_FAIL);
  EXPECT_EQ(idle.GetLastErrorText(), Text("Failed Enumerating the Sessions:  0x%X\n", E_FAIL));
  EXPECT_EQ(idle.SendText("x"), E_FAIL);
  EXPECT_EQ(idle.GetLastErrorText(), Text("Failed Sending Data:  0x%x\n", E_FAIL));
  EXPECT_EQ(idle.Reset(), E_FAIL);
}

// An answer to a search may claim anything: only a session with a free place and a port to join
// at is listed.
TEST_F(NetworkPeerTest, OnlySessionsWithAFreePlaceAndAPortAreListed) {
  const int port = RandomTestPort();
  const struct {
    DWORD current, max;
    uint16_t port;
    const char16_t* name;
  } answers[] = {{9, 2, static_cast<uint16_t>(port), u"nine of two"},
                 {1, 2, 0, u"no port"},
                 {2, 2, static_cast<uint16_t>(port), u"full"},
                 {1, 2, static_cast<uint16_t>(port), u"free"}};
  ForgedHost host(port, [&](uint64_t token) {
    std::vector<wire::EnumResponse> sent;
    for (uint32_t i = 0; i < std::size(answers); ++i) {
      const GUID instance = {i, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
      sent.push_back({kQuenmarApplication, instance, token, DPNSESSION_MIGRATE_HOST, answers[i].max,
                      answers[i].current, answers[i].port, answers[i].name});
    }
    return sent;
  });
  Player searcher;
  ASSERT_TRUE(FindSession(searcher.peer, port));
  ASSERT_EQ(searcher.SessionCount(), 1);
  EXPECT_TRUE(isListedAs(searcher.peer.GetSession(0), "free"));
}

// A joiner whose "#JOINED" the game took leaves a leaving, which waits for the game; until it
// is taken, a program that comes back over and over saying "#JOINED" is turned away each time
// and nothing more waits.
TEST_F(NetworkPeerTest, WhatJoinersLeaveWaitingBeforeTheGameTakesItIsBounded) {
  Player host;
  const int port = Host(host.peer);
  {
    Player first;
    first.Sit(host, port);
  }
  for (int i = 0; i < 20; ++i) {
    net::Socket again = ConnectFrom(("127.0.1." + std::to_string(i + 1)).c_str(), port);
    ASSERT_EQ(SayHello(again), S_OK);
    ASSERT_TRUE(SendLine(again, u"#JOINED again"));
    EXPECT_TRUE(PollUntil([&] { return IsClosed(again); })) << i;
  }
  EXPECT_EQ(LinesWithin(host.peer, std::chrono::milliseconds(500)), std::vector<std::string>{kPlayerLeft});
}

// A player of the version before reads these lines: each kind goes out as that version spelled
// it, whatever the argument holds, and each received line is read as its kind.
TEST_F(NetworkPeerTest, EveryKindOfLineGoesOutAsTheVersionBeforeSpelledIt) {
  const struct {
    NetworkLineKind kind;
    std::string argument, line;
  } cases[] = {
      {NetworkLineKind::kJoined, "anna", "#JOINED anna"},
      {NetworkLineKind::kJoined, "", "#JOINED "},
      {NetworkLineKind::kMap, "3", "#MAP 3"},
      {NetworkLineKind::kOpponent, "100%s of bob", "#OPPONENT 100%s of bob"},
      {NetworkLineKind::kWhiteTime, "9.000", "#WHITETIME 9.000"},
      {NetworkLineKind::kDarkTime, "75.500", "#DARKTIME 75.500"},
      {NetworkLineKind::kMove, "e7e8q", "#e7e8q"},
      {NetworkLineKind::kChat, "hi #MAP 3 %d", "hi #MAP 3 %d"},
  };
  EXPECT_EQ(ClockLineText(true, 9.0f), "#WHITETIME 9.000");
  EXPECT_EQ(ClockLineText(false, 75.5f), "#DARKTIME 75.500");
  Player host, joiner;
  const int port = Host(host.peer);
  joiner.Sit(host, port);
  for (const auto& c : cases) ASSERT_EQ(SendNetworkLine(joiner.peer, c.kind, c.argument), S_OK) << c.line;
  const std::vector<std::string> received = WaitForLines(host.peer, std::size(cases));
  ASSERT_EQ(received.size(), std::size(cases));
  for (size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i], cases[i].line);
    CommandLine parts;
    EXPECT_EQ(NetworkWordOf(received[i], &parts).kind, cases[i].kind) << received[i];
    EXPECT_EQ(cases[i].kind == NetworkLineKind::kMove ? parts.word : parts.argument, cases[i].argument);
  }
}

TEST(NetworkLine, AReceivedLineIsReadAsItsKindAndAWordOfNoKindAsUnknown) {
  const struct {
    const char* line;
    NetworkLineKind kind;
  } cases[] = {
      {"#joined bob", NetworkLineKind::kJoined},   {"#WhiteTime 1.5", NetworkLineKind::kWhiteTime},
      {"#darktime", NetworkLineKind::kDarkTime},   {"#e2e4", NetworkLineKind::kMove},
      {"#a7a8n", NetworkLineKind::kMove},          {"#e2e4 and more", NetworkLineKind::kMove},
      {"#e2e9", NetworkLineKind::kUnknown},        {"#a7a8k", NetworkLineKind::kUnknown},
      {"#RESIGN", NetworkLineKind::kUnknown},      {"#TERMINATE", NetworkLineKind::kUnknown},
      {"#MAPS 3", NetworkLineKind::kUnknown},      {"#", NetworkLineKind::kUnknown},
      {" #MAP 3", NetworkLineKind::kChat},         {"", NetworkLineKind::kChat},
  };
  for (const auto& c : cases) EXPECT_EQ(NetworkLineKindOf(c.line), c.kind) << c.line;
}

// A joiner who leaves before the game took its "#JOINED" (the host's window in the background,
// no frames run) frees the seat at once and takes all it sent with it: the next joiner is seated
// and nothing else waits for the game. One whose "#JOINED" the game took leaves a leaving.
TEST_F(NetworkPeerTest, AJoinerWhoLeavesBeforeTheGameTookItsJoinedFreesTheSeatWithItsLines) {
  Player host;
  const int port = Host(host.peer);
  for (int i = 0; i < 3; ++i) {
    net::Socket left = ConnectFrom(("127.0.1." + std::to_string(i + 1)).c_str(), port);
    ASSERT_EQ(SayHello(left), S_OK);
    for (const char16_t* line : {u"#JOINED left", u"hi", u"#WHITETIME 3.000", u"#e2e4"}) ASSERT_TRUE(SendLine(left, line));
    ASSERT_TRUE(PollUntil([&] { return host.peer.GetRemotePlayer() != 0; })) << i;
    left.Close();
    ASSERT_TRUE(PollUntil([&] { return host.peer.GetRemotePlayer() == 0; })) << i;
  }
  Player next;
  ASSERT_EQ(next.Join(port), S_OK) << next.peer.GetLastErrorText();
  ASSERT_EQ(next.peer.SendText("#JOINED next"), S_OK);
  EXPECT_EQ(WaitForLines(host.peer, 1), std::vector<std::string>{"#JOINED next"});
  EXPECT_TRUE(LinesWithin(host.peer, std::chrono::milliseconds(300)).empty());
  next.peer.Shutdown();
  EXPECT_EQ(WaitForLines(host.peer, 1), std::vector<std::string>{kPlayerLeft});
}

// A guest's only line is "#JOINED": a program that says anything else first is dropped at once,
// and its address soon has only a short while for its hello.
TEST_F(NetworkPeerTest, AGuestThatSaysAnythingButJoinedIsDroppedAtOnceWithAStrike) {
  Player host;
  const int port = Host(host.peer);
  for (const char16_t* line : {u"hi", u"#MAP 3", u"#e2e4"}) {
    net::Socket guest = ConnectFrom("127.0.0.2", port);
    ASSERT_EQ(SayHello(guest), S_OK);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendLine(guest, line));
    ASSERT_TRUE(PollUntil([&] { return IsClosed(guest); }, 10.0));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3)) << "at once, not at its time";
  }
  net::Socket silent = ConnectFrom("127.0.0.2", port);
  const auto connected = std::chrono::steady_clock::now();
  ASSERT_TRUE(PollUntil([&] { return IsClosed(silent); }, 10.0));
  EXPECT_LT(std::chrono::steady_clock::now() - connected, std::chrono::seconds(4)) << "three strikes";
  EXPECT_TRUE(LinesWithin(host.peer, std::chrono::milliseconds(100)).empty());
}

// A seated joiner that floods while the game takes no line is dropped as soon as more wait than
// a game sends, on the session's own thread. Before the game took its "#JOINED" nothing of it
// stays and the host waits on; after, the lines that wait come before its leaving and the
// overflow is told.
TEST_F(NetworkPeerTest, ASeatedJoinerThatFloodsIsDroppedAtOnce) {
  for (const bool gameTookJoined : {false, true}) {
    SCOPED_TRACE(gameTookJoined ? "the game took its #JOINED" : "no frame ran");
    Player host;
    const int port = Host(host.peer);
    net::Socket flooder = ConnectFrom("127.0.0.2", port);
    ASSERT_EQ(SayHello(flooder), S_OK);
    ASSERT_TRUE(SendLine(flooder, u"#JOINED flood"));
    ASSERT_TRUE(PollUntil([&] { return host.peer.GetRemotePlayer() != 0; }));
    if (gameTookJoined) ASSERT_EQ(WaitForLines(host.peer, 1), std::vector<std::string>{"#JOINED flood"});
    std::vector<BYTE> burst;
    const std::u16string move = u"#e7e5";
    for (int i = 0; i < 1000; ++i)
      wire::AppendFrame(burst, reinterpret_cast<const BYTE*>(move.c_str()), (move.size() + 1) * sizeof(char16_t));
    // The flood stops by itself: at the drop, or after a bounded count.
    int bursts = 0;
    while (bursts < 2000 && net::SendBefore(flooder, burst.data(), burst.size(), net::Clock::now() + std::chrono::seconds(2)))
      ++bursts;
    EXPECT_TRUE(PollUntil([&] { return IsClosed(flooder); }, 10.0)) << bursts << " thousand lines sent";
    ASSERT_TRUE(PollUntil([&] { return host.peer.GetRemotePlayer() == 0; }));
    std::vector<std::string> lines = LinesWithin(host.peer, std::chrono::milliseconds(300));
    if (!gameTookJoined) {
      EXPECT_TRUE(lines.empty()) << lines.size();
      EXPECT_FALSE(host.peer.TakeOverflow());
      Player next;
      next.Sit(host, port);
    } else {
      ASSERT_EQ(lines.size(), CNetworkPeer::kWaitingCommands + 1);
      EXPECT_EQ(lines.front(), "#e7e5");
      EXPECT_EQ(lines.back(), kPlayerLeft);
      EXPECT_TRUE(host.peer.TakeOverflow());
    }
  }
}
