// The game's process entry, run as a player would start it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "ScratchDirectory.h"

namespace {

// Runs the game with the environment's display settings removed; its output and exit status.
struct Outcome {
  std::string output;
  int status = -1;
};

Outcome runWithoutDisplay() {
  ScratchDirectory scratch;  // whatever it writes goes there
  // A game that ignores the missing display would run unseen: the timeout ends it.
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 '" QOR_GAME_PATH "' 2>&1";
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
  Outcome outcome = runWithoutDisplay();
  EXPECT_EQ(outcome.status, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("quenmar: no display could be opened"), std::string::npos) << outcome.output;
}

}  // namespace
