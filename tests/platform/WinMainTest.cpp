#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/win32/EntryPoint.h"

namespace {

// Titles of the windows that SDL reports events of, as they are queued.
int recordTitle(void* titles, SDL_Event* event) {
  if (event->type != SDL_WINDOWEVENT) return 0;
  if (SDL_Window* window = SDL_GetWindowFromID(event->window.windowID))
    static_cast<std::vector<std::string>*>(titles)->push_back(SDL_GetWindowTitle(window));
  return 0;
}

}  // namespace

TEST(WinMain, OpensTheQuenmarWindowAndQuitsWhenItCloses) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  std::vector<std::string> titles;
  SDL_AddEventWatch(recordTitle, &titles);
  SDL_Event quit{};
  quit.type = SDL_QUIT;  // as from an interrupt: every window is asked to close
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  char commandLine[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, SW_SHOWDEFAULT), 0);
  SDL_DelEventWatch(recordTitle, &titles);
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.front(), "Quenmar");
}
