// A network game over loopback: the mover's machine sends each of its moves once, and never
// sends back a move it received.
#include <chrono>
#include <random>
#include <thread>

#include "BoardTestUtil.h"
#include "frontend/CNetworkPeer.h"

namespace {

std::vector<std::string> LinesWithin(CNetworkPeer& peer, std::chrono::milliseconds patience) {
  std::vector<std::string> lines;
  const auto until = std::chrono::steady_clock::now() + patience;
  std::string line;
  while (std::chrono::steady_clock::now() < until) {
    if (peer.TakeLine(&line))
      lines.push_back(line);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return lines;
}

TEST_F(BoardTest, ANetworkGameSendsOnlyTheLocalMoves) {
  scene->SetSetting("NetBindAddress", "127.0.0.1");
  scene->SetSetting("NetSearchAddress", "127.0.0.1");
  CNetworkPeer& host = game->GetNetworkPeer();
  ASSERT_EQ(host.Init(kQuenmarApplication), S_OK) << host.GetLastErrorText();
  const int first = 20000 + static_cast<int>(std::random_device{}() % 20000);
  int port = 0;
  for (int p = first; p < first + 50 && !port; ++p) {
    scene->SetSetting("NetPort", std::to_string(p));
    if (SUCCEEDED(host.HostSession("board", 2))) port = p;
  }
  ASSERT_NE(port, 0);
  CNetworkPeer joiner;
  ASSERT_EQ(joiner.Init(kQuenmarApplication), S_OK);
  ASSERT_EQ(joiner.EnumerateSessions("127.0.0.1", port), S_OK);
  ASSERT_EQ(joiner.ConnectToSession(0), S_OK) << joiner.GetLastErrorText();
  LinesWithin(joiner, std::chrono::milliseconds(200));

  board->SetGameModeOnly(kModeNetwork);
  ASSERT_TRUE(PlayThroughSelector("e4"));
  EXPECT_EQ(LinesWithin(joiner, std::chrono::milliseconds(1000)), std::vector<std::string>{"#e2e4"});
  ASSERT_TRUE(Rest());
  ASSERT_TRUE(PlayReceived("e5"));
  ASSERT_TRUE(Rest());
  EXPECT_TRUE(LinesWithin(joiner, std::chrono::milliseconds(300)).empty()) << "a received move is not sent back";
  ASSERT_TRUE(PlayThroughSelector("Nf3"));
  EXPECT_EQ(LinesWithin(joiner, std::chrono::milliseconds(1000)), std::vector<std::string>{"#g1f3"});
  joiner.Shutdown();
}

}  // namespace
