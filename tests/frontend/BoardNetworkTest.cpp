// A network game over loopback: the mover's machine sends each of its moves once, and never
// sends back a move it received.
#include "BoardTestUtil.h"
#include "LoopbackSession.h"

namespace {

TEST_F(BoardTest, ANetworkGameSendsOnlyTheLocalMoves) {
  CNetworkPeer joiner;
  OpenLoopbackSession(*scene, game->GetNetworkPeer(), joiner, true);
  if (HasFatalFailure()) return;

  board->SetGameModeOnly(kModeNetwork);
  game->TakeNetworkSide();
  ASSERT_TRUE(PlayThroughSelector("e4"));
  EXPECT_EQ(WaitForLines(joiner, 1), std::vector<std::string>{"#e2e4"});
  ASSERT_TRUE(Rest());
  ASSERT_TRUE(PlayReceived("e5"));
  ASSERT_TRUE(Rest());
  EXPECT_TRUE(LinesWithin(joiner, std::chrono::milliseconds(300)).empty()) << "a received move is not sent back";
  ASSERT_TRUE(PlayThroughSelector("Nf3"));
  EXPECT_EQ(WaitForLines(joiner, 1), std::vector<std::string>{"#g1f3"});
  EXPECT_TRUE(LinesWithin(joiner, std::chrono::milliseconds(300)).empty()) << "sent once";
  joiner.Shutdown();
}

}  // namespace
