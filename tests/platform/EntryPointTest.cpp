// The game's process entry, run as a player would start it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ScratchDirectory.h"

namespace {

// Runs the game with the environment's display settings removed; its output and exit status.
struct Outcome {
  std::string output;
  int status = -1;
};

// The game run with the environment's settings changed as `env` arguments; a game that runs on
// unseen is ended by the timeout.
Outcome runGame(const std::string& environment) {
  const std::string command = "env " + environment + " timeout 60 '" QOR_GAME_PATH "' 2>&1";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[512];
  while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) outcome.output.append(buffer, read);
  int status = pclose(pipe);
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  return outcome;
}

TEST(EntryPoint, WithoutADisplayTheGameSaysSoAndExitsWithAnError) {
  ScratchDirectory scratch;  // whatever it writes goes there
  Outcome outcome = runGame("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(outcome.status, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("quenmar: no display could be opened"), std::string::npos) << outcome.output;
}

// A run past the splash pictures that opens the sound device, as the game's scripts do, and
// quits on its first frame: the sound library finds no device left open at the end.
TEST(EntryPoint, TheSoundDeviceIsClosedWhenTheGameEnds) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("scripts");
  ScratchDirectory::Write("scripts/Materials.lua", "EnableOpenAL()\n");
  ScratchDirectory::Write("autoexec.cfg", "exit\n");
  Outcome outcome = runGame("-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output.find("device not closed"), std::string::npos) << outcome.output;
}

}  // namespace
