#pragma once
// Text between the game's ANSI code page (Windows-1252) and the UTF-16 that network messages
// and session names carry.
#include <cstddef>
#include <string>

// At most maxUnits UTF-16 units.
std::u16string AnsiToWide(const char* text, size_t maxUnits);
// Characters the code page lacks become '?'.
std::string WideToAnsi(const char16_t* text, size_t units);
