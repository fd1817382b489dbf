#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "TestWindow.h"
#include "platform/win32/Display.h"
#include "platform/win32/LastError.h"
#include "platform/win32/VirtualKeys.h"

TEST(Window, CreationSendsSizeAndActivationAtOnce) {
  TestWindow window;
  ASSERT_NE(window.handle, nullptr);
  std::vector<UINT> order;
  for (const Received& r : TestWindow::received) order.push_back(r.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_GETMINMAXINFO, WM_ACTIVATEAPP, WM_SIZE}));
  EXPECT_EQ(TestWindow::Of(WM_ACTIVATEAPP)[0].wParam, WPARAM(TRUE));
  Received size = TestWindow::Of(WM_SIZE)[0];
  EXPECT_EQ(size.wParam, WPARAM(SIZE_RESTORED));
  EXPECT_EQ(size.lParam, MAKELPARAM(800, 600));
  EXPECT_EQ(GetActiveWindow(), window.handle);

  RECT client;
  ASSERT_TRUE(GetClientRect(window.handle, &client));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  SDL_Window* sdl = GetSDLWindow(window.handle);
  ASSERT_NE(sdl, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Quenmar");
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
  int width = 0, height = 0;
  SDL_GetWindowSize(sdl, &width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
}

TEST(Window, RectanglesAgreeWithAdjustWindowRect) {
  TestWindow window(640, 480);
  RECT outer, expected{0, 0, 640, 480};
  AdjustWindowRect(&expected, TestWindow::kStyle, TRUE);
  ASSERT_TRUE(GetWindowRect(window.handle, &outer));
  EXPECT_EQ(outer.right - outer.left, expected.right - expected.left);
  EXPECT_EQ(outer.bottom - outer.top, expected.bottom - expected.top);
  POINT corner{0, 0};
  ClientToScreen(window.handle, &corner);
  EXPECT_EQ(corner.x - outer.left, -expected.left);
  EXPECT_EQ(corner.y - outer.top, -expected.top);
  ScreenToClient(window.handle, &corner);
  EXPECT_EQ(corner.x, 0);

  // Full screen: no frame, moved to the corner at the back buffer's size, resized at once.
  SetWindowLong(window.handle, GWL_STYLE, 0);
  TestWindow::received.clear();
  ASSERT_TRUE(MoveWindow(window.handle, 0, 0, 1024, 768, FALSE));
  ASSERT_EQ(TestWindow::Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(TestWindow::Of(WM_SIZE)[0].lParam, MAKELPARAM(1024, 768));
  WINDOWPLACEMENT placement{};
  ASSERT_TRUE(GetWindowPlacement(window.handle, &placement));
  EXPECT_EQ(placement.rcNormalPosition.right, 1024);
  EXPECT_EQ(placement.rcNormalPosition.bottom, 768);
}

TEST(Window, MinimisingAndRestoringGoThroughTheSystemCommand) {
  TestWindow window;
  TestWindow::received.clear();
  window.PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  window.Drain();
  ASSERT_EQ(TestWindow::Of(WM_SYSCOMMAND).size(), 1u);
  EXPECT_EQ(TestWindow::Of(WM_SYSCOMMAND)[0].wParam, WPARAM(SC_MINIMIZE));
  EXPECT_EQ(TestWindow::Of(WM_SIZE).back().wParam, WPARAM(SIZE_MINIMIZED));
  EXPECT_EQ(TestWindow::Of(WM_ACTIVATEAPP).back().wParam, WPARAM(FALSE));
  EXPECT_EQ(GetActiveWindow(), nullptr);

  TestWindow::received.clear();
  ShowWindow(window.handle, SW_RESTORE);
  EXPECT_EQ(TestWindow::Of(WM_SIZE).back().wParam, WPARAM(SIZE_RESTORED));
  EXPECT_EQ(TestWindow::Of(WM_ACTIVATEAPP).back().wParam, WPARAM(TRUE));

  // A procedure that answers SC_MAXIMIZE itself keeps the window as it is.
  TestWindow::swallowedCommand = SC_MAXIMIZE;
  TestWindow::received.clear();
  window.PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
  window.Drain();
  EXPECT_EQ(TestWindow::Of(WM_SYSCOMMAND).size(), 1u);
  EXPECT_TRUE(TestWindow::Of(WM_SIZE).empty());
}

TEST(Window, FocusChangesActivateTheProgramOnlyWhenItChanges) {
  TestWindow window;
  TestWindow::received.clear();
  window.PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  window.PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  window.PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  window.PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  window.Drain();
  std::vector<WPARAM> activations;
  for (const Received& r : TestWindow::Of(WM_ACTIVATEAPP)) activations.push_back(r.wParam);
  EXPECT_EQ(activations, (std::vector<WPARAM>{FALSE, TRUE}));
}

namespace {

// GetMessage as the game's loop calls it while inactive. A key pressed after a generous deadline
// ends a wait that nothing else would, so the test fails instead of hanging.
MSG WaitForMessage(const TestWindow& window) {
  auto pressKey = [](Uint32, void* sdlId) -> Uint32 {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = static_cast<Uint32>(reinterpret_cast<uintptr_t>(sdlId));
    key.key.keysym.scancode = SDL_SCANCODE_A;
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);
    return 0;
  };
  SDL_TimerID deadline = SDL_AddTimer(30000, pressKey, reinterpret_cast<void*>(uintptr_t(window.SdlId())));
  MSG message{};
  GetMessage(&message, nullptr, 0, 0);
  SDL_RemoveTimer(deadline);
  return message;
}

}  // namespace

// Activation is sent, never queued: a loop blocked in GetMessage wakes for the paint of a window
// given the focus again, restored or uncovered, once each time.
TEST(Window, AWindowActivatedOrUncoveredAgainWakesALoopThatWaitsForAMessage) {
  TestWindow window;
  const struct {
    const char* what;
    Uint8 away, back;
  } cases[] = {
      {"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
      {"restore", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
      {"uncover", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_EXPOSED},
  };
  for (const auto& c : cases) {
    window.PushWindowEvent(c.away);
    EXPECT_TRUE(window.Drain().empty()) << c.what;
    window.PushWindowEvent(c.back);
    MSG woken = WaitForMessage(window);
    EXPECT_EQ(woken.message, UINT(WM_PAINT)) << c.what;
    EXPECT_EQ(woken.hwnd, window.handle) << c.what;
    EXPECT_TRUE(window.Drain().empty()) << c.what;
  }
  EXPECT_EQ(GetActiveWindow(), nullptr) << "uncovered, yet without the focus";
}

TEST(Window, ResizingByThePlayerIsASizeMoveLoop) {
  TestWindow window;
  TestWindow::received.clear();
  window.PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 900, 700);
  window.Drain();
  std::vector<UINT> order;
  for (const Received& r : TestWindow::received) order.push_back(r.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_SIZE, WM_EXITSIZEMOVE}));
  EXPECT_EQ(TestWindow::Of(WM_SIZE)[0].lParam, MAKELPARAM(900, 700));
}

TEST(Window, ClosingAsksTheProcedureAndDefaultProcessingDestroys) {
  TestWindow window;
  TestWindow::received.clear();
  window.PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  window.Drain();
  ASSERT_EQ(TestWindow::Of(WM_SYSCOMMAND).size(), 1u);
  EXPECT_EQ(TestWindow::Of(WM_SYSCOMMAND)[0].wParam, WPARAM(SC_CLOSE));
  EXPECT_EQ(TestWindow::Of(WM_CLOSE).size(), 1u);
  EXPECT_FALSE(IsWindow(window.handle));
  EXPECT_EQ(GetSDLWindow(window.handle), nullptr);
  EXPECT_FALSE(DestroyWindow(window.handle));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(Window, EventsOfADestroyedWindowNeverReachItsSuccessor) {
  auto first = std::make_unique<TestWindow>();
  first->PushKey(SDL_SCANCODE_A, SDLK_a, true);
  MSG waiting;
  ASSERT_FALSE(PeekMessage(&waiting, nullptr, WM_USER, WM_USER, PM_NOREMOVE));  // A is now queued input
  PostMessage(first->handle, WM_USER, 0, 0);
  first->PushKey(SDL_SCANCODE_B, SDLK_b, true);  // B is still in SDL's queue
  first.reset();  // the restart destroys the window
  TestWindow second;
  EXPECT_TRUE(second.Drain().empty());
}

TEST(Window, ClassesAreRegisteredOnce) {
  TestWindow window;
  WNDCLASS again{};
  again.lpfnWndProc = DefWindowProc;
  again.lpszClassName = "QUENMAR";
  EXPECT_EQ(RegisterClass(&again), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST(Display, DesktopAndModesComeFromTheDisplay) {
  DEVMODE desktop{};
  ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &desktop));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), int(desktop.dmPelsWidth));
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), int(desktop.dmPelsHeight));
  EXPECT_GT(desktop.dmPelsWidth, 0u);
  EXPECT_EQ(desktop.dmBitsPerPel, 32u);
  DEVMODE mode{};
  DWORD count = 0;
  while (EnumDisplaySettings(nullptr, count, &mode)) ++count;
  EXPECT_GE(count, 1u);
}
