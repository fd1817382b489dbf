#include "platform/win32/KeyState.h"

#include <atomic>

#include "platform/win32/InputState.h"
#include "platform/win32/VirtualKeys.h"

namespace {

// Written by the thread that reads messages, read from any thread.
std::atomic<bool> down[256];
// As of the input message last taken.
KeySnapshot messageKeys;

bool eitherSide(UINT left, UINT right) { return down[left] || down[right]; }

}  // namespace

void RecordKey(UINT virtualKey, UINT sidedKey, bool isDown) {
  if (virtualKey > 255 || sidedKey > 255) return;
  down[sidedKey] = isDown;
  switch (virtualKey) {
    case VK_SHIFT: down[VK_SHIFT] = eitherSide(VK_LSHIFT, VK_RSHIFT); break;
    case VK_CONTROL: down[VK_CONTROL] = eitherSide(VK_LCONTROL, VK_RCONTROL); break;
    case VK_MENU: down[VK_MENU] = eitherSide(VK_LMENU, VK_RMENU); break;
    default: down[virtualKey] = isDown; break;
  }
}

bool IsKeyDown(UINT virtualKey) { return virtualKey <= 255 && down[virtualKey]; }

SHORT GetAsyncKeyState(int virtualKey) {
  return IsKeyDown(static_cast<UINT>(virtualKey)) ? static_cast<SHORT>(0x8000) : 0;
}

KeySnapshot SnapshotKeys() {
  KeySnapshot keys;
  for (size_t key = 0; key < keys.size(); ++key) keys[key] = down[key];
  return keys;
}

void TakeMessageKeys(const KeySnapshot& keys) { messageKeys = keys; }

SHORT GetKeyState(int virtualKey) {
  bool isDown = virtualKey >= 0 && virtualKey <= 255 && messageKeys[static_cast<size_t>(virtualKey)];
  return isDown ? static_cast<SHORT>(0x8000) : 0;
}
