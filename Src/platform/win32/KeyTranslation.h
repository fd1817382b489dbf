#pragma once
// SDL's keys as Windows keys: the virtual-key code, the set-1 scan code and the extended flag,
// and the lParam of the key messages made from them.
#include "platform/win32/WinTypes.h"

struct WindowsKey {
  UINT virtualKey = 0;  // 0: the key has no Windows code and makes no message
  UINT sidedKey = 0;    // VK_LSHIFT and the like for modifier keys, else virtualKey
  UINT scanCode = 0;
  bool extended = false;
};

// `scancode` and `keycode` are SDL's, `modifiers` its SDL_Keymod bits. Letters follow the keyboard
// layout, as virtual keys do; every other key follows its position.
WindowsKey TranslateKey(int scancode, int keycode, unsigned modifiers);

// Repeat count 1, scan code, extended bit, Alt context bit, previous state and transition.
LPARAM KeyMessageLParam(const WindowsKey& key, bool down, bool repeat, bool altHeld);
