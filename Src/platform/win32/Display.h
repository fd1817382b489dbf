#pragma once
// The desktop and the display modes of the first display, as SDL reports them; without a video
// driver, one mode of 1024 x 768 at 32 bits and 60 Hz.
#include "platform/win32/WinTypes.h"

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

#define ENUM_CURRENT_SETTINGS ((DWORD)-1)

// The fields of the platform's display mode record that the engine reads.
struct DEVMODE {
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFrequency;
};

// SM_CXSCREEN and SM_CYSCREEN: the desktop's width and height; 0 for anything else.
int GetSystemMetrics(int index);
// Mode `modeNumber` of the display's list (0, 1, ... until FALSE), or the desktop's mode for
// ENUM_CURRENT_SETTINGS. `deviceName` must be null: the first display.
BOOL EnumDisplaySettings(LPCSTR deviceName, DWORD modeNumber, DEVMODE* mode);
