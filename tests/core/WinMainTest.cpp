#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "TempDirectory.h"
#include "ThreadRecords.h"
#include "platform/win32/EntryPoint.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Timers.h"

namespace {

class WinMainTest : public InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    WriteFile("Config.ini", "[OPTIONS]\nScreenWidth=640\nScreenHeight=480\n");
    // Each reading of the clock moves it on, so the splash's busy waits end at once.
    win32::UseManualClock(100000);
  }
  void TearDown() override {
    win32::UseSteadyClock();
    InTempDirectory::TearDown();
  }
  static int Run() {
    char commandLine[] = "";
    return WinMain(nullptr, nullptr, commandLine, SW_SHOWDEFAULT);
  }
  bool CloseWhileTheComputerSearches(Uint32 closing);
};

// Titles of the windows that SDL reports events of, as they are queued.
int recordTitle(void* titles, SDL_Event* event) {
  if (event->type != SDL_WINDOWEVENT) return 0;
  if (SDL_Window* window = SDL_GetWindowFromID(event->window.windowID))
    static_cast<std::vector<std::string>*>(titles)->push_back(SDL_GetWindowTitle(window));
  return 0;
}

TEST_F(WinMainTest, ShowsBothSplashPicturesThenQuitsOnExitTypedInTheFirstFrame) {
  WriteFile("autoexec.cfg", "exit\n");
  DWORD start = GetTickCount();
  EXPECT_EQ(Run(), 0);
  EXPECT_GE(GetTickCount() - start, 2u * (500 + 10000));
}

TEST_F(WinMainTest, OpensTheQuenmarWindowAndQuitsWhenItCloses) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  std::vector<std::string> titles;
  SDL_AddEventWatch(recordTitle, &titles);
  SDL_Event quit{};
  quit.type = SDL_QUIT;  // as from an interrupt: every window is asked to close
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_EQ(Run(), 0);
  SDL_DelEventWatch(recordTitle, &titles);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.front(), "Quenmar");
}

// A full-screen size the display does not list no longer ends the start: the game opens in the
// settings' default window and keeps that mode for the next start.
TEST_F(WinMainTest, AFullScreenSizeTheDisplayLacksStartsInTheDefaultWindowAndIsKept) {
  WriteFile("Config.ini", "[OPTIONS]\nFullScreen=true\nScreenWidth=1111\nScreenHeight=777\n");
  WriteFile("autoexec.cfg", "exit\n");
  EXPECT_EQ(Run(), 0);
  const std::string kept = ReadFile("Config.ini");
  for (const char* line : {"FullScreen=false\n", "ScreenWidth=800\n", "ScreenHeight=600\n"})
    EXPECT_NE(kept.find(line), std::string::npos) << line << " in\n" << kept;
}

// The splash draws once a frame period, not as fast as the machine can (a whole core, once).
// On a clock that only sleeping moves, a splash that never sleeps would never end.
TEST_F(WinMainTest, TheSplashSleepsBetweenItsFrames) {
  win32::UseManualClock(0);
  WriteFile("autoexec.cfg", "exit\n");
  DWORD start = GetTickCount();
  alarm(300);  // ends the run, and fails the test, if the splash spins
  EXPECT_EQ(Run(), 0);
  alarm(0);
  EXPECT_GE(GetTickCount() - start, 2u * (500 + 10000));
}

// The splash keeps taking the window's messages: a close asked for while it shows ends the
// program there, rather than once both pictures have run their 21 seconds.
TEST_F(WinMainTest, AWindowClosedDuringTheSplashEndsTheProgram) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  WriteFile("autoexec.cfg", "exit\n");
  DWORD start = GetTickCount();
  EXPECT_EQ(Run(), 0);
  EXPECT_LT(GetTickCount() - start, 500u + 10000u);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The state of the thread the computer searches its move on, the one at the idle priority under
// the program's name; 0 while there is none.
char searchThreadState() {
  const std::vector<ThreadRecord> threads = ThreadRecords();
  for (const ThreadRecord& thread : threads)
    if (thread.nice == kIdleNice && thread.name == threads.front().name) return thread.state;
  return 0;
}

// The SDL id of the last window titled "Quenmar" that SDL reported an event of.
int recordGameWindow(void* id, SDL_Event* event) {
  if (event->type != SDL_WINDOWEVENT) return 0;
  SDL_Window* window = SDL_GetWindowFromID(event->window.windowID);
  if (window && std::string(SDL_GetWindowTitle(window)) == "Quenmar")
    static_cast<std::atomic<Uint32>*>(id)->store(event->window.windowID);
  return 0;
}

// Runs the game into an automatic battle, asks for the close with `closing` once the computer is
// seen searching, and expects the program to end with exit code 0. False when no search was seen.
bool WinMainTest::CloseWhileTheComputerSearches(Uint32 closing) {
  WriteFile("autoexec.cfg", "load empty level arena\nset level arena\n");
  WriteFile("scripts/arena.lua",
            "frames = 0\n"
            "function _arena_Update()\n"
            "  frames = frames + 1\n"
            "  if frames == 1 then CreateChessBoard(0, 0, 0, 100) end\n"
            // Afresh now and then: without the figure scripts a battle stops at its first move.
            "  if frames % 60 == 2 then console(\"battle\") end\n"
            "end\n");
  std::atomic<Uint32> windowId{0};
  SDL_AddEventWatch(recordGameWindow, &windowId);
  std::atomic<bool> searching{false};
  std::thread closer([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    // Waiting for a job first, then running: a search, not a thread starting up.
    bool waited = false;
    while (!searching && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const char state = searchThreadState();
      waited = waited || state == 'S';
      searching = waited && state == 'R';
    }
    SDL_Event event{};
    event.type = closing;
    event.window.windowID = windowId;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
  });
  alarm(150);  // a close that is lost ends the run, and fails the test
  EXPECT_EQ(Run(), 0);
  alarm(0);
  closer.join();
  SDL_DelEventWatch(recordGameWindow, &windowId);
  return searching;
}

// However the close comes, from the window's close button or from a session ending, a search
// under way neither holds the program nor keeps the close from being seen.
TEST_F(WinMainTest, AWindowClosedWhileTheComputerSearchesEndsTheProgram) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_TRUE(CloseWhileTheComputerSearches(SDL_WINDOWEVENT));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(WinMainTest, AQuitWhileTheComputerSearchesEndsTheProgram) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_TRUE(CloseWhileTheComputerSearches(SDL_QUIT));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
