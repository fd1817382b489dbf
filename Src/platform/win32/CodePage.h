#pragma once
// Text conversions between the ANSI code page and UTF-16. The game's ANSI code page is
// Windows-1252 (Western European); UTF-8 is offered for text that arrives from Linux.
#include "platform/win32/WinTypes.h"

#define CP_ACP 0
#define CP_UTF8 65001
// UTF-8 that is not well formed fails with ERROR_NO_UNICODE_TRANSLATION instead of giving U+FFFD.
#define MB_ERR_INVALID_CHARS 0x00000008

// With a source length of -1 the source ends at its NUL, which is converted too. A destination
// length of 0 asks for the length needed. Returns the number of units written, or 0 when the
// destination is too small or the code page is unknown.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                        WCHAR* destination, int destinationLength);

// Characters the code page cannot show become the default character ("?" when none is given),
// and *usedDefault (when given) tells whether that happened.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* source, int sourceLength,
                        LPSTR destination, int destinationLength, LPCSTR defaultChar,
                        BOOL* usedDefault);
