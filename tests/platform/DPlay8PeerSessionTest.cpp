// Hosting, searching and joining a session, its messages, and its players leaving.
#include <gtest/gtest.h>

#include "TestPeer.h"
#include "platform/FalseWarning.h"

namespace {

TEST(DPlay8Peer, OffersTcpIpAsTheOnlyServiceProvider) {
  TestPeer peer;
  // With no buffer and a size of 0 the first call must fail, yet it writes the bytes needed into
  // size, which the second call relies on.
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
  // kGame is a GUID that names no service provider, so the lookup fails whatever the buffer.
  EXPECT_EQ(peer.peer->EnumServiceProviders(&kGame, nullptr, nullptr, &size, &count, 0),
            DPNERR_DOESNOTEXIST);
}

TEST(DPlay8Peer, SearchFindsTheHostedSessionOfItsApplicationOnly) {
  TestPeer host, searcher;
  DWORD port = host.Host();
  // Search sends three requests, 20 ms apart, and returns after a last wait of 80 ms, hence the
  // three answers expected below.
  std::vector<Answer> answers = searcher.Search(port);
  // Every request of the search is answered; telling repeats apart is the caller's business.
  ASSERT_EQ(answers.size(), 3u);
  for (const Answer& answer : answers) {
    EXPECT_EQ(answer.name, u"Anna/Desert");
    // The same instance GUID in each answer shows that they speak of one session, not of three.
    EXPECT_TRUE(answer.instance == answers[0].instance);
    // The host counts as a player, so an otherwise empty session has 1 of 2.
    EXPECT_EQ(answer.current, 1u);
    EXPECT_EQ(answer.max, 2u);
    EXPECT_LT(answer.latency, 1000u);
    EXPECT_EQ(answer.host, u"127.0.0.1");
    EXPECT_EQ(answer.port, port);
  }
  // Search moves the collected answers out, so an empty result here can't be hidden by those of
  // the search before.
  EXPECT_TRUE(searcher.Search(port, kOtherGame).empty());
  host.peer->Close(0);
  EXPECT_TRUE(searcher.Search(port).empty());
}

TEST(DPlay8Peer, JoinedPeersExchangeMessagesInOrderWithoutLoopback) {
  TestPeer host, joiner;
  DWORD port = host.Host();
  ASSERT_EQ(joiner.Join(port), S_OK);
  // A peer hears of itself and of the other, so both lists reach two. The handler sets local
  // before it adds to created, so local is settled too once these waits end.
  ASSERT_TRUE(host.WaitUntil([&] { return host.created.size() == 2; }));
  ASSERT_TRUE(joiner.WaitUntil([&] { return joiner.created.size() == 2; }));
  EXPECT_EQ(host.local, host.created[0]);
  EXPECT_NE(joiner.local, 0u);
  EXPECT_NE(joiner.local, host.local);
  EXPECT_EQ(host.created[1], joiner.local);

  constexpr int kLines = 200;
  QOR_FALSE_WARNING_BEGIN("-Wrestrict")
  for (int i = 0; i < kLines; ++i) {
    // Send leaves loopback out by default; otherwise a side's own lines would mix into received
    // and the index comparison below would fail.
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
    // Counts the host: 2 leaves one seat for a joiner, 1 leaves none.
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
    // A refused peer is still initialized, only without a session, so the error differs from the
    // one after Close.
    EXPECT_EQ(late.Send("x"), DPNERR_NOCONNECTION);
    // The refusal must not disturb the player already seated.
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
    // created[1] is the joiner's id, compared below, so it has to be noted before the joiner
    // leaves.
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
    // The joiner hears of both players, then of the host's leaving, and only then of the new host,
    // which is itself as the sole player left.
    EXPECT_EQ(joiner.events, (std::vector<std::string>{"create", "create", "destroy", "migrate"}));
    EXPECT_EQ(joiner.migrated[0], joiner.local);
  }
}

TEST(DPlay8Peer, LastMessagesBeforeCloseStillArrive) {
  TestPeer host, joiner;
  ASSERT_EQ(joiner.Join(host.Host()), S_OK);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(joiner.Send(std::string(1000, 'a' + i % 26)), S_OK);
  // Close comes right behind 50 sends of 1000 bytes, so it has to deliver what is still queued
  // instead of discarding it.
  joiner.peer->Close(0);
  ASSERT_TRUE(host.WaitForReceived(50));
  // 49 % 26 is 23, so the last message is all 'x'.
  EXPECT_EQ(host.received[49], std::string(1000, 'a' + 49 % 26));
}

TEST(DPlay8Peer, ClosedPeerInitializesAndHostsAgainAtOnce) {
  TestPeer first;
  DWORD port = first.Host();
  ASSERT_EQ(first.peer->Close(0), S_OK);
  EXPECT_EQ(first.Send("x"), DPNERR_UNINITIALIZED);
  // Close undid the first Initialize, so hosting needs a new one. This handler ignores its
  // messages, so first notes nothing from here on.
  ASSERT_EQ(first.peer->Initialize(&first, [](void*, DWORD, void*) { return S_OK; }, 0), S_OK);
  DPN_APPLICATION_DESC description = Description(kGame, 2, u"again");
  // The port just given up, not 0, so the bind fails if Close left it occupied.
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
  // Hosting and closing at once yields a port number on which nobody listens any more.
  DWORD port = lonely.Host();
  lonely.peer->Close(0);
  TestPeer joiner;
  EXPECT_EQ(joiner.Join(port), DPNERR_NOCONNECTION);
  EXPECT_EQ(joiner.Send("x"), DPNERR_NOCONNECTION);
}

}  // namespace
