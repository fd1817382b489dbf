#pragma once
// The keyboard and mouse-button state as the message queue last saw it.
#include "platform/win32/WinTypes.h"

// The high bit (0x8000) is set while the key is down. Shift, Ctrl and Alt answer for either side;
// VK_LSHIFT and its kind for one side; VK_LBUTTON, VK_RBUTTON and VK_MBUTTON for the mouse.
SHORT GetAsyncKeyState(int virtualKey);
// The keys as they were when the input message last taken from the queue happened, as the
// platform keeps them for the thread that reads its messages: a key handler sees the Ctrl of a
// quick Ctrl+key chord even when the Ctrl release was already read from the desktop.
SHORT GetKeyState(int virtualKey);
