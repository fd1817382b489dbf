#include <gtest/gtest.h>

#include "TempDirectory.h"
#include "platform/win32/EntryPoint.h"
#include "platform/win32/Timers.h"

namespace {

class WinMainTest : public InTempDirectory {
 protected:
  void TearDown() override {
    win32::UseSteadyClock();
    InTempDirectory::TearDown();
  }
};

TEST_F(WinMainTest, ShowsBothSplashPicturesThenQuitsOnExitTypedInTheFirstFrame) {
  WriteFile("autoexec.cfg", "exit\n");
  WriteFile("Config.ini", "[OPTIONS]\nScreenWidth=640\nScreenHeight=480\n");
  // Each reading of the clock moves it on, so the splash's busy waits end at once.
  win32::UseManualClock(100000);
  DWORD start = GetTickCount();
  char commandLine[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, SW_SHOWDEFAULT), 0);
  EXPECT_GE(GetTickCount() - start, 2u * (500 + 10000));
}

}  // namespace
