#include "platform/win32/KeyTranslation.h"

#include <SDL_keyboard.h>

#include "platform/win32/VirtualKeys.h"

namespace {

struct KeyEntry {
  SDL_Scancode scancode;
  UINT virtualKey;
  UINT scanCode;
  bool extended;
  UINT sidedKey;
};

// Keys whose code does not depend on the layout; letters and digits are computed below.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false, 0},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false, 0},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false, 0},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false, 0},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false, 0},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false, 0},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false, 0},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false, 0},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false, 0},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false, 0},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false, 0},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false, 0},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false, 0},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false, 0},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false, 0},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false, 0},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false, 0},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false, 0},
    {SDL_SCANCODE_F11, VK_F1 + 10, 0x57, false, 0},
    {SDL_SCANCODE_F12, VK_F1 + 11, 0x58, false, 0},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true, 0},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false, 0},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false, 0},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true, 0},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true, 0},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true, 0},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true, 0},
    {SDL_SCANCODE_END, VK_END, 0x4F, true, 0},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true, 0},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true, 0},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true, 0},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true, 0},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true, 0},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true, 0},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false, 0},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false, 0},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false, 0},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true, 0},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true, 0},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false, VK_LCONTROL},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false, VK_LSHIFT},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false, VK_LMENU},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true, 0},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true, VK_RCONTROL},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false, VK_RSHIFT},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true, VK_RMENU},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true, 0},
};

// Set-1 scan codes of the letter keys A to Z, by position.
constexpr UINT kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                       0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keypad 1 to 9, then 0 and the decimal point: scan codes, and the keys they are without Num Lock.
constexpr UINT kKeypadScanCodes[11] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53};
constexpr UINT kKeypadNavigation[11] = {VK_END,  VK_DOWN, VK_NEXT,  VK_LEFT,   VK_CLEAR, VK_RIGHT,
                                        VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT, VK_DELETE};

WindowsKey fromPosition(int scancode, unsigned modifiers) {
  WindowsKey key;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    key.virtualKey = 'A' + UINT(scancode - SDL_SCANCODE_A);
    key.scanCode = kLetterScanCodes[scancode - SDL_SCANCODE_A];
  } else if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    int index = scancode - SDL_SCANCODE_1;  // 1..9, then 0
    key.virtualKey = index == 9 ? '0' : '1' + UINT(index);
    key.scanCode = 0x02 + UINT(index);
  } else if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    key.virtualKey = VK_F1 + UINT(scancode - SDL_SCANCODE_F1);
    key.scanCode = 0x3B + UINT(scancode - SDL_SCANCODE_F1);
  } else if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
    int index = scancode - SDL_SCANCODE_KP_1;
    bool numbers = (modifiers & KMOD_NUM) != 0;
    UINT numberKey = index == 10 ? VK_DECIMAL : index == 9 ? VK_NUMPAD0 : VK_NUMPAD0 + 1 + UINT(index);
    key.virtualKey = numbers ? numberKey : kKeypadNavigation[index];
    key.scanCode = kKeypadScanCodes[index];
  } else {
    for (const KeyEntry& entry : kKeys) {
      if (entry.scancode != scancode) continue;
      key.virtualKey = entry.virtualKey;
      key.scanCode = entry.scanCode;
      key.extended = entry.extended;
      key.sidedKey = entry.sidedKey;
      break;
    }
  }
  if (!key.sidedKey) key.sidedKey = key.virtualKey;
  return key;
}

}  // namespace

WindowsKey TranslateKey(int scancode, int keycode, unsigned modifiers) {
  WindowsKey key = fromPosition(scancode, modifiers);
  if (keycode >= 'a' && keycode <= 'z') key.virtualKey = key.sidedKey = UINT(keycode - 'a' + 'A');
  return key;
}

LPARAM KeyMessageLParam(const WindowsKey& key, bool down, bool repeat, bool altHeld) {
  DWORD value = 1u | (key.scanCode & 0xFFu) << 16;
  if (key.extended) value |= 1u << 24;
  if (altHeld) value |= 1u << 29;
  if (!down || repeat) value |= 1u << 30;
  if (!down) value |= 1u << 31;
  return static_cast<LPARAM>(value);
}
