// Programs that are no real opponent, on the host's port or answering a search: the host's
// game, its log and its seat stay its real opponent's.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "NetworkGameTest.h"

namespace {

// A program that says the session layer's hello and nothing after takes no seat: the session is
// still found, and the host's peer drops the program at its time whether the game's frames run
// or not (the window in the background). A real joiner from the same address gets its game.
TEST_F(NetworkGameTest, AStrangersHelloAndSilenceWhileNoFramesRunLeaveTheSeatToARealJoiner) {
  Launch();
  net::Socket stranger = ConnectFrom("127.0.0.1", port);
  ASSERT_EQ(SayHello(stranger), S_OK);
  const auto hello = std::chrono::steady_clock::now();
  EXPECT_TRUE(FindSession(remote, port)) << "a hello takes no seat";
  ASSERT_TRUE(PollUntil([&] { return IsClosed(stranger); }, 15.0));
  EXPECT_GE(std::chrono::steady_clock::now() - hello, std::chrono::milliseconds(4500));
  ASSERT_TRUE(FindSession(remote, port));
  RemoteJoinsAndTheGameStarts();
  EXPECT_FALSE(Chat()->visible);
}

// Ten programs take the seat in turn, each with a hello and silence until it is dropped, from
// addresses of their own: a real joiner who searches meanwhile finds the session and gets in.
TEST_F(NetworkGameTest, TenStrangersTakingTheSeatInTurnKeepNoRealJoinerOut) {
  Launch();
  std::atomic<bool> stop{false};
  std::atomic<int> greeted{0};
  std::thread strangers([&] {
    for (int i = 0; i < 10 && !stop; ++i) {
      net::Socket stranger = ConnectFrom(("127.0.0." + std::to_string(2 + i)).c_str(), port);
      if (SayHello(stranger) != S_OK) continue;
      ++greeted;
      while (!stop && !IsClosed(stranger)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_TRUE(WaitUntil([&] { return greeted > 0; }, 10.0));
  EXPECT_TRUE(WaitUntil([&] { return RemoteFindsTheSession(); }, 20.0));
  stop = true;
  strangers.join();
  RemoteJoinsAndTheGameStarts();
}

// A program that says hello and hangs up as fast as it can, from two addresses while no frames
// run: the log gets a few lines, the game's peer holds nothing for the frames to come, and the
// host still takes a real joiner.
TEST_F(NetworkGameTest, AHelloAndCloseLoopLeavesTheLogAndTheGameBounded) {
  Launch();
  ExpectFewLogLinesFromAConnectionLoop({"127.0.0.2", "127.0.0.3"}, [](const net::Socket& link) { return SayHello(link) == S_OK; });
  NetworkMessage message;
  EXPECT_FALSE(game->GetNetworkPeer().TakeMessage(&message)) << message.text;
  ASSERT_TRUE(FindSession(remote, port));
  RemoteJoinsAndTheGameStarts();
}

// Programs name themselves, are seated and leave while no frames run, over and over: each frees
// the seat at once with what it sent, within the strangers' budget of log lines, so that nothing
// of them waits for the game, and a real joiner who comes next gets its game.
TEST_F(NetworkGameTest, AJoinAndLeaveLoopWhileNoFramesRunLeavesTheLogAndTheGameBounded) {
  Launch();
  CNetworkPeer& peer = game->GetNetworkPeer();
  ExpectFewLogLinesFromAConnectionLoop({"127.0.0.3", "127.0.0.4"}, [&](const net::Socket& link) {
    return SayHello(link) == S_OK && SendLine(link, u"#JOINED again") && SendLine(link, u"#e2e4") &&
           PollUntil([&] { return peer.GetRemotePlayer() != 0 || IsClosed(link); });
  });
  ASSERT_TRUE(PollUntil([&] { return peer.GetRemotePlayer() == 0; }));
  NetworkMessage message;
  EXPECT_FALSE(peer.TakeMessage(&message)) << message.text;
  Frames(5);
  EXPECT_TRUE(BoxShows("Waiting for other player to be connected"));
  ASSERT_TRUE(FindSession(remote, port));
  RemoteJoinsAndTheGameStarts();
}

// What a program says after its hello, before any "#JOINED", reaches no screen of the host: the
// chat stays closed over the waiting message after the host dropped the program at its first line.
TEST_F(NetworkGameTest, AStrangersChatIsNeverShown) {
  Launch();
  net::Socket stranger = ConnectFrom("127.0.0.2", port);
  ASSERT_EQ(SayHello(stranger), S_OK);
  // Dropped at its first line, the rest may find the link gone.
  for (const char16_t* line : {u"hi", u"buy gold at example.invalid", u"#MAP 3"}) SendLine(stranger, line);
  ASSERT_TRUE(WaitUntil([&] { return IsClosed(stranger); }, 15.0));
  Frames(10);
  EXPECT_FALSE(Chat()->visible);
  EXPECT_EQ(Chat()->GetLineCount(), 0u);
  EXPECT_TRUE(BoxShows("Waiting for other player to be connected"));
  EXPECT_EQ(scene->GetLevel(), nullptr);
}

// A joiner whose "#JOINED" comes four and a half seconds after its hello, with the frame that
// takes it late (the window was in the background), gets its game.
TEST_F(NetworkGameTest, AJoinedSentInTimeIsAcceptedHoweverLateTheFrameThatTakesIt) {
  Launch();
  net::Socket joiner = ConnectFrom("127.0.0.1", port);
  ASSERT_EQ(SayHello(joiner), S_OK);
  const auto hello = std::chrono::steady_clock::now();
  Frames(5);
  std::this_thread::sleep_until(hello + std::chrono::milliseconds(4500));
  ASSERT_TRUE(SendLine(joiner, u"#JOINED eve"));
  std::this_thread::sleep_until(hello + std::chrono::milliseconds(5500));
  ASSERT_TRUE(WaitUntil([&] { return LevelBoard() && !NewGame()->IsStarting(); }, 20.0));
  EXPECT_EQ(LevelBoard()->GetGameMode(), kModeNetwork);
}

// A machine that answers a search with twenty thousand sessions: the join window lists a few
// hundred of them.
TEST_F(NetworkGameTest, AHostAnsweringWithTwentyThousandSessionsIsListedWithAFewHundred) {
  ForgedHost host(port, [&](uint64_t token) {
    std::vector<wire::EnumResponse> answers;
    for (uint32_t i = 0; i < 20000; ++i) {
      const GUID instance = {i, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
      answers.push_back({kQuenmarApplication, instance, token, 0, 2, 1, static_cast<uint16_t>(port), u"flood/Desert"});
    }
    return answers;
  });
  OpenJoinWindow();
  TypeInto(JoinWindow()->hostField, "127.0.0.1:" + std::to_string(port));
  ClickOn(JoinWindow()->refreshButton);
  const size_t listed = JoinWindow()->sessions->children.size();
  EXPECT_GT(listed, 0u);
  EXPECT_LE(listed, CNetworkPeer::kListedSessions);
}

}  // namespace
