#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempDirectory.h"
#include "platform/win32/EntryPoint.h"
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

}  // namespace
