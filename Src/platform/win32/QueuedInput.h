#pragma once
// The message queue's side for the input translator and the windows.
#include "platform/win32/WinTypes.h"

union SDL_Event;

// Queues an input message behind the ones already waiting.
void PostInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Takes every queued message of a window out of the queue (it is being destroyed).
void DropMessagesOf(HWND window);
// Turns one SDL event into the messages the platform makes of it: queued input, or messages
// sent at once for changes of the window.
void DeliverSdlEvent(const SDL_Event& event);
