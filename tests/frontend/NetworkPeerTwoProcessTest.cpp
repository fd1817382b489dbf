// The two players of a network game in two processes: this one hosts, a forked child joins.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "LoopbackSession.h"
#include "frontend/CNetworkPeer.h"
#include "core/qorScene.h"

namespace {

constexpr int kLines = 1000;
static_assert(kLines < CNetworkPeer::kWaitingCommands);
constexpr auto kPatience = std::chrono::seconds(10);

// The next line; false when none came in time.
bool takeLineBefore(CNetworkPeer& peer, std::string* line,
                    std::chrono::steady_clock::time_point deadline) {
  while (!TakeLine(peer, line)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool takeLineBefore(CNetworkPeer& peer, const std::string& expected) {
  std::string line;
  return takeLineBefore(peer, &line, std::chrono::steady_clock::now() + kPatience) &&
         line == expected;
}

// Takes `count` lines, each the next of "<prefix><n>"; false on a line lost, out of order or
// late.
bool receiveInOrder(CNetworkPeer& peer, const std::string& prefix, int count) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::string line;
  for (int next = 0; next < count; ++next) {
    if (!takeLineBefore(peer, &line, deadline) || line != prefix + std::to_string(next))
      return false;
  }
  return true;
}

// Command lines: the peer keeps more of them waiting than a game sends, where chat that waits
// beyond what the chat shows goes.
bool sendAll(CNetworkPeer& peer, const char* prefix) {
  for (int i = 0; i < kLines; ++i)
    if (FAILED(peer.SendText("%s%d", prefix, i))) return false;
  return true;
}

// The port the host writes into the pipe once its session is up; 0 when none comes in time.
int ReadPort(int pipeEnd) {
  pollfd ready{pipeEnd, POLLIN, 0};
  int port = 0;
  if (poll(&ready, 1, 10000) != 1 || read(pipeEnd, &port, sizeof port) != sizeof port) return 0;
  return port;
}

// The child's whole life; its exit status tells which step failed.
int runJoiner(int pipeEnd) {
  int port = ReadPort(pipeEnd);
  if (port == 0) return 9;
  CNetworkPeer peer;
  if (FAILED(peer.Init(kQuenmarApplication))) return 10;
  if (!FindSession(peer, port)) return 11;
  if (FAILED(peer.ConnectToSession(0))) return 12;
  if (FAILED(peer.SendText("#JOINED %s", "child"))) return 13;
  if (!sendAll(peer, "#c")) return 14;
  if (!receiveInOrder(peer, "#h", kLines)) return 15;
  peer.Shutdown();
  return 0;
}

// The child's exit status, or -1 when it is not done in time (it is then killed).
int waitForChild(pid_t child) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(NetworkPeerTwoProcess, ExchangesAThousandLinesEachWayWithNoneLostOrReordered) {
  // Forked before the scene starts its workers and before any peer starts its network thread:
  // a thread that holds the allocator's lock at the fork would leave it held in the child.
  int toChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(toChild[1]);
    _exit(runJoiner(toChild[0]));
  }
  close(toChild[0]);

  qorScene scene;
  scene.SetSetting("NetBindAddress", "127.0.0.1");
  CNetworkPeer host;
  ASSERT_EQ(host.Init(kQuenmarApplication), S_OK);
  int first = RandomTestPort(), port = first;
  for (; port < first + 50; ++port) {
    scene.SetSetting("NetPort", std::to_string(port));
    if (SUCCEEDED(host.HostSession("parent/Desert", 2))) break;
  }
  bool hosting = port < first + 50;
  EXPECT_TRUE(hosting) << host.GetLastErrorText();
  if (hosting) {
    EXPECT_EQ(write(toChild[1], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  }
  close(toChild[1]);

  bool joined = hosting && takeLineBefore(host, "#JOINED child");
  EXPECT_TRUE(joined);
  EXPECT_TRUE(joined && sendAll(host, "#h"));
  EXPECT_TRUE(joined && receiveInOrder(host, "#c", kLines));
  EXPECT_EQ(waitForChild(child), hosting ? 0 : 9);
  host.Shutdown();
}
