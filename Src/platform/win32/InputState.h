#pragma once
// What the message queue learns from input, kept for the state queries (GetAsyncKeyState,
// GetCursorPos).
#include <bitset>

#include "platform/win32/WinTypes.h"

// `sidedKey` is VK_LSHIFT and its kind for a modifier, else the same as `virtualKey`.
void RecordKey(UINT virtualKey, UINT sidedKey, bool down);
bool IsKeyDown(UINT virtualKey);
// The cursor in screen coordinates.
void RecordCursorPosition(POINT position);
// The down state of every key, kept with each queued input message; taking the message from
// the queue makes it the state that GetKeyState answers with. Main thread only.
using KeySnapshot = std::bitset<256>;
KeySnapshot SnapshotKeys();
void TakeMessageKeys(const KeySnapshot& keys);
