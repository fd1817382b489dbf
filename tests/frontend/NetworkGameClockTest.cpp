// The clocks of a network game: what each side sends and shows while frames run, and while none do.
#include <gtest/gtest.h>

#include "../core/HeapInUse.h"
#include "NetworkGameTest.h"

namespace {

// An honest opponent thinks for twenty minutes while this window is in the background: its
// clock line comes each second and only the latest waits, so the game goes on with it.
TEST_F(NetworkGameTest, TwelveHundredClockLinesWhileNoFramesRunLeaveTheGameOnWithTheLatest) {
  HostAndStart();
  PlayLocal("e4");
  EXPECT_EQ(RemoteLineBesidesClocks(), "#e2e4");
  for (int second = 1; second <= 1200; ++second) ASSERT_EQ(remote.SendText("#DARKTIME %d.000", second), S_OK);
  ASSERT_TRUE(PollUntil([&] { return Waits("#DARKTIME 1200.000"); }));
  PlayRemote("e7e5");
  EXPECT_FALSE(Shown("CTarvaneErrorMessage"));
  EXPECT_EQ(Status()->blackTime, 1200.0f);
  PlayLocal("Nf3");
  EXPECT_EQ(RemoteLineBesidesClocks(), "#g1f3");
}

// The in-game menu stops no clock of a network game: the other machine's game goes on. The
// player's own clock runs and is sent while the menu is open, and so the other machine's shows it.
TEST_F(NetworkGameTest, ThePlayersClockRunsAndIsSentWhileTheMenuIsOpen) {
  HostAndStart();
  ReleaseEscape();
  Frame();
  ASSERT_TRUE(Shown("GameMenu"));
  ASSERT_TRUE(scene->IsPaused());
  const float opened = Status()->whiteTime;
  std::string clock;
  ASSERT_TRUE(WaitUntil([&] {
    win32::AdvanceClock(250000);
    return TakeLine(remote, &clock) && clock.rfind("#WHITETIME", 0) == 0 && std::stof(clock.substr(11)) >= opened + 1.0f;
  }, 20.0));
  EXPECT_GE(Status()->whiteTime, opened + 1.0f);
  ClickOn("GameMenu", "Continue");
}

// No frame runs while the window is in the background; the player to move thinks all the same,
// and the first frame back charges that time and sends it.
TEST_F(NetworkGameTest, ThePlayersClockChargesTheTimeItsWindowWasAwayAndSendsIt) {
  HostAndStart();
  const float before = Status()->whiteTime;
  win32::AdvanceClock(62000000);
  Frame();
  EXPECT_NEAR(Status()->whiteTime, before + 62.0f, 0.01f);
  std::string clock;
  ASSERT_TRUE(PollUntil([&] { return TakeLine(remote, &clock) && clock.rfind("#WHITETIME", 0) == 0; }, 10.0));
  EXPECT_NEAR(std::stof(clock.substr(11)), before + 62.0f, 0.01f) << clock;
}

// The host's clock runs from its own start, while this machine still makes its arena: what it
// sent then is shown once the board stands, not only after the host's next move.
TEST_F(NetworkGameTest, AHostsClockSentBeforeTheJoinersBoardExistsIsShownFromTheFirstMove) {
  JoinTheRemotesSession();
  Send("#WHITETIME 9.250");
  Send("#e2e4");
  ASSERT_TRUE(WaitUntil([&] { return LevelBoard() && !NewGame()->IsStarting(); }, 20.0));
  ASSERT_TRUE(WaitUntil([&] { return CChessRecord::GetMoves().size() == 1; }, 10.0));
  Rest();
  EXPECT_EQ(Status()->whiteTime, 9.25f);
  EXPECT_EQ(Status()->whiteClockLabel->text, "00:09");
}

// Once the other machine has left, neither machine's clock runs, nor goes anywhere.
TEST_F(NetworkGameTest, NoClockRunsOnceTheSessionHasEnded) {
  for (const bool hosting : {true, false}) {
    SCOPED_TRACE(hosting ? "the joiner left" : "the host left");
    if (hosting) {
      HostAndStart();
    } else {
      JoinAndStart();
      PlayRemote("e2e4");
    }
    WallFrames(8, 0.25);
    EXPECT_NEAR(hosting ? Status()->whiteTime : Status()->blackTime, 2.0f, 0.3f) << "this machine's player thinks";
    ResetRemote();
    ASSERT_TRUE(WaitUntil([&] { return BoxShows("Session terminated. Connection lost."); }, 10.0));
    const float white = Status()->whiteTime, black = Status()->blackTime;
    WallFrames(20, 0.25);
    EXPECT_EQ(Status()->whiteTime, white);
    EXPECT_EQ(Status()->blackTime, black);
    BackToMenu();
  }
}

// Refused lines reach the console once a session, cut and without their line breaks; fifty
// thousand of them hold neither the console nor memory, and end no game, since only the latest
// clock of each side waits.
TEST_F(NetworkGameTest, FiftyThousandRefusedClockLinesLeaveTheConsoleAndMemoryBounded) {
  HostAndStart();
  const std::string refused = "#DARKTIME nan" + std::string(490, '\n');
  const size_t linesBefore = ConsoleLines().size();
  for (int i = 0; i < 100; ++i) Send(refused);
  ASSERT_TRUE(WaitUntil([&] { return ConsoleLines().size() > linesBefore; }, 10.0));
  Frames(20);
  EXPECT_EQ(ConsoleLines().size(), linesBefore + 1);
  EXPECT_EQ(ConsoleLines()[1], "A clock line from the network was refused: \"nan\"; more of them are counted");
  EXPECT_FALSE(Shown("CTarvaneErrorMessage")) << "refused clocks end no game";

  const size_t heapBefore = HeapInUse();
  for (int i = 0; i < 50000; ++i) {
    remote.SendText("%s", refused.c_str());
    if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Send("all sent");
  // All of it here, unless the remote's own peer gave the link up, this side taking it slower
  // than it was sent.
  ASSERT_TRUE(PollUntil([&] { return Waits("all sent") || !game->GetNetworkPeer().GetRemotePlayer(); }, 60.0));
  Frames(40);
  // The frames' own allocations come and go by some tens of megabytes; the flood is 50 MB and
  // would be kept many times over.
  EXPECT_LT(HeapInUse(), heapBefore + 64 * 1024 * 1024);
  EXPECT_FALSE(Logged("sends more than the game takes")) << "clock lines are no flood";
  EXPECT_LE(ConsoleLines().size(), linesBefore + 3);
}

}  // namespace
