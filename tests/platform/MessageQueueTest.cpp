#include <gtest/gtest.h>

#include <string>

#include "TestWindow.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/KeyState.h"
#include "platform/win32/VirtualKeys.h"

namespace {

struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  Uint16 modifiers;
  WPARAM virtualKey;
  UINT scanCode;
  bool extended;
};

// wParam and lParam of the one message `messages` holds.
void expectOne(const std::vector<MSG>& messages, UINT message, WPARAM wParam, const char* name) {
  ASSERT_EQ(messages.size(), 1u) << name;
  EXPECT_EQ(messages[0].message, message) << name;
  EXPECT_EQ(messages[0].wParam, wParam) << name;
}

void pushMouse(const TestWindow& window, Uint32 type, Uint8 button, int x, int y) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_MOUSEMOTION) {
    event.motion.windowID = window.SdlId();
    event.motion.x = x;
    event.motion.y = y;
  } else {
    event.button.windowID = window.SdlId();
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
  }
  SDL_PushEvent(&event);
}

void pushWheel(const TestWindow& window, int notches) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = window.SdlId();
  event.wheel.y = notches;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&event);
}

void pushText(const TestWindow& window, const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  event.text.windowID = window.SdlId();
  std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
  SDL_PushEvent(&event);
}

}  // namespace

TEST(MessageQueue, KeysArriveWithWindowsVirtualKeyCodes) {
  const KeyCase cases[] = {
      {"A", SDL_SCANCODE_A, SDLK_a, 0, 'A', 0x1E, false},
      {"Z", SDL_SCANCODE_Z, SDLK_z, 0, 'Z', 0x2C, false},
      {"Z on a layout that puts it at Y", SDL_SCANCODE_Y, SDLK_z, 0, 'Z', 0x15, false},
      {"1", SDL_SCANCODE_1, SDLK_1, 0, '1', 0x02, false},
      {"0", SDL_SCANCODE_0, SDLK_0, 0, '0', 0x0B, false},
      {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 32, 0x39, false},
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 13, 0x1C, false},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 27, 0x01, false},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 8, 0x0E, false},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 37, 0x4B, true},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, 38, 0x48, true},
      {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 39, 0x4D, true},
      {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 40, 0x50, true},
      {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 33, 0x49, true},
      {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, 34, 0x51, true},
      {"Left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, 17, 0x1D, false},
      {"Right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, 17, 0x1D, true},
      {"Keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, 107, 0x4E, false},
      {"Keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, 109, 0x4A, false},
      {"Keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, VK_NUMPAD0 + 8, 0x48, false},
      {"Keypad 8 without Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, VK_UP, 0x48, false},
      {"Key left of 1", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, 192, 0x29, false},
      {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 46, 0x53, true},
  };
  TestWindow window;
  window.Drain();
  for (const KeyCase& c : cases) {
    window.PushKey(c.scancode, c.keycode, true, c.modifiers);
    std::vector<MSG> down = window.Drain();
    expectOne(down, WM_KEYDOWN, c.virtualKey, c.name);
    if (down.size() != 1) continue;
    EXPECT_EQ(down[0].hwnd, window.handle) << c.name;
    EXPECT_EQ(LOWORD(down[0].lParam), 1) << c.name;
    EXPECT_EQ((down[0].lParam >> 16) & 0xFF, LPARAM(c.scanCode)) << c.name;
    EXPECT_EQ((down[0].lParam >> 24) & 1, LPARAM(c.extended)) << c.name;
    EXPECT_EQ((down[0].lParam >> 30) & 3, 0) << c.name;
    EXPECT_TRUE(GetAsyncKeyState(int(c.virtualKey)) & 0x8000) << c.name;

    window.PushKey(c.scancode, c.keycode, false, c.modifiers);
    std::vector<MSG> up = window.Drain();
    expectOne(up, WM_KEYUP, c.virtualKey, c.name);
    if (up.size() == 1) {
      EXPECT_EQ((up[0].lParam >> 30) & 3, 3) << c.name;
    }
    EXPECT_EQ(GetAsyncKeyState(int(c.virtualKey)), 0) << c.name;
  }
}

TEST(MessageQueue, HeldKeysRepeatAndModifiersKnowTheirSide) {
  TestWindow window;
  window.PushKey(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true);
  window.PushKey(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true);
  std::vector<MSG> messages = window.Drain();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].wParam, WPARAM(VK_SHIFT));
  EXPECT_EQ((messages[1].lParam >> 30) & 1, 1);  // previously down
  EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
  EXPECT_TRUE(GetAsyncKeyState(VK_RSHIFT) & 0x8000);
  EXPECT_EQ(GetAsyncKeyState(VK_LSHIFT), 0);
  window.PushKey(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false);
  window.Drain();
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
}

// The whole chord is read from the desktop before its first message is handled.
TEST(MessageQueue, EachKeyMessageComesWithTheKeysHeldWhenItHappened) {
  TestWindow window;
  window.Drain();
  window.PushKey(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
  window.PushKey(SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, true, KMOD_LCTRL);
  window.PushKey(SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
  window.PushKey(SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, false);
  const struct {
    WPARAM key;
    UINT message;
    bool ctrl;
  } kExpected[] = {{VK_CONTROL, WM_KEYDOWN, true}, {VK_OEM_3, WM_KEYDOWN, true},
                   {VK_CONTROL, WM_KEYUP, false},  {VK_OEM_3, WM_KEYUP, false}};
  MSG message;
  for (const auto& expected : kExpected) {
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, expected.key);
    EXPECT_EQ(message.message, expected.message);
    EXPECT_EQ((GetKeyState(VK_CONTROL) & 0x8000) != 0, expected.ctrl) << expected.key << " " << expected.message;
    EXPECT_EQ((GetKeyState(VK_LCONTROL) & 0x8000) != 0, expected.ctrl) << expected.key << " " << expected.message;
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0) << "the desktop's Ctrl is up all along";
  }
  EXPECT_EQ(GetKeyState(VK_OEM_3), 0);
}

TEST(MessageQueue, AltAndF10AreSystemKeys) {
  TestWindow window;
  window.Drain();
  window.PushKey(SDL_SCANCODE_F10, SDLK_F10, true);
  window.PushKey(SDL_SCANCODE_F10, SDLK_F10, false);
  window.PushKey(SDL_SCANCODE_LALT, SDLK_LALT, true);
  window.PushKey(SDL_SCANCODE_X, SDLK_x, true, KMOD_LALT);
  std::vector<MSG> messages = window.Drain();
  ASSERT_EQ(messages.size(), 4u);
  for (const MSG& m : messages) EXPECT_TRUE(m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) << m.wParam;
  EXPECT_EQ(messages[2].wParam, WPARAM(VK_MENU));
  EXPECT_EQ((messages[3].lParam >> 29) & 1, 1);  // with Alt

  // Alt+F4 closes the window through default processing.
  TestWindow::received.clear();
  window.PushKey(SDL_SCANCODE_F4, SDLK_F4, true, KMOD_LALT);
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
  EXPECT_EQ(TestWindow::Of(WM_CLOSE).size(), 1u);

  // Alt held on would make every later key a system key.
  window.PushKey(SDL_SCANCODE_X, SDLK_x, false, KMOD_LALT);
  window.PushKey(SDL_SCANCODE_F4, SDLK_F4, false, KMOD_LALT);
  window.PushKey(SDL_SCANCODE_LALT, SDLK_LALT, false);
  window.Drain();
  EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);
}

TEST(MessageQueue, CharactersArriveInWindows1252) {
  TestWindow window;
  window.Drain();
  window.PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
  pushText(window, "a\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80");  // a, e acute, euro sign, a character it lacks
  std::vector<UINT> messages;
  std::string typed;
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    messages.push_back(message.message);
    TranslateMessage(&message);
    if (message.message == WM_CHAR) typed += static_cast<char>(message.wParam);
  }
  EXPECT_EQ(messages, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_CHAR, WM_CHAR, WM_CHAR, WM_CHAR}));
  EXPECT_EQ(typed, "\ra\xE9\x80?");
}

TEST(MessageQueue, MouseButtonsAndWheel) {
  TestWindow window;
  window.Drain();
  TestWindow::received.clear();
  pushMouse(window, SDL_MOUSEMOTION, 0, 10, 20);
  pushMouse(window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
  pushMouse(window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 11, 21);
  pushMouse(window, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22);
  pushMouse(window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 12, 22);
  pushMouse(window, SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 12, 22);
  pushMouse(window, SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 12, 22);
  pushWheel(window, 1);
  pushWheel(window, -2);
  struct Expected {
    UINT message;
    WPARAM wParam;
  } expected[] = {
      {WM_MOUSEMOVE, 0},
      {WM_LBUTTONDOWN, MK_LBUTTON},
      {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON},
      {WM_LBUTTONUP, MK_RBUTTON},
      {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON},
      {WM_MBUTTONUP, MK_RBUTTON},
      {WM_RBUTTONUP, 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA)},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-2 * WHEEL_DELTA))},
  };
  std::vector<MSG> messages = window.Drain();
  ASSERT_EQ(messages.size(), std::size(expected));
  for (size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i].message, expected[i].message) << i;
    EXPECT_EQ(messages[i].wParam, expected[i].wParam) << i;
  }
  EXPECT_EQ(messages[1].lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(messages[8].wParam), -240);
  // Before each move and button the window is asked where the cursor is and what it shows.
  ASSERT_EQ(TestWindow::Of(WM_SETCURSOR).size(), 7u);
  EXPECT_EQ(LOWORD(TestWindow::Of(WM_SETCURSOR)[0].lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(TestWindow::Of(WM_SETCURSOR)[1].lParam), WM_LBUTTONDOWN);
  POINT cursor, expectedCursor{12, 22};
  GetCursorPos(&cursor);
  ClientToScreen(window.handle, &expectedCursor);
  EXPECT_EQ(cursor.x, expectedCursor.x);
  EXPECT_EQ(cursor.y, expectedCursor.y);
}

TEST(MessageQueue, QuitComesLastWithItsExitCode) {
  TestWindow window;
  window.Drain();
  PostQuitMessage(7);
  PostMessage(window.handle, WM_USER, 1, 2);
  MSG message;
  EXPECT_NE(GetMessage(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, UINT(WM_USER));
  EXPECT_TRUE(PeekMessage(&message, window.handle, 0, 0, PM_REMOVE) == FALSE);  // quit belongs to no window
  EXPECT_EQ(GetMessage(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, UINT(WM_QUIT));
  EXPECT_EQ(message.wParam, WPARAM(7));
  EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, FiltersTakeOnlyWhatTheyAskFor) {
  TestWindow window;
  window.Drain();
  pushMouse(window, SDL_MOUSEMOTION, 0, 1, 1);
  window.PushKey(SDL_SCANCODE_A, SDLK_a, true);
  window.PushKey(SDL_SCANCODE_A, SDLK_a, false);
  MSG message;
  ASSERT_TRUE(PeekMessage(&message, window.handle, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(message.wParam, WPARAM('A'));
  EXPECT_FALSE(PeekMessage(&message, window.handle, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  std::vector<MSG> rest = window.Drain();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].message, UINT(WM_MOUSEMOVE));
  EXPECT_EQ(rest[1].message, UINT(WM_KEYUP));
}
