#pragma once
// What the message queue learns from input, kept for the state queries (GetAsyncKeyState,
// GetCursorPos).
#include "platform/win32/WinTypes.h"

// `sidedKey` is VK_LSHIFT and its kind for a modifier, else the same as `virtualKey`.
void RecordKey(UINT virtualKey, UINT sidedKey, bool down);
bool IsKeyDown(UINT virtualKey);
// The cursor in screen coordinates.
void RecordCursorPosition(POINT position);
