// The session layer's log under floods: strangers' lines are budgeted, the session's own are not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "TestPeer.h"
#include "platform/dplay8/LogBudget.h"

namespace {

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

}  // namespace
