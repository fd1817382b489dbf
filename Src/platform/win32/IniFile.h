#pragma once
// Windows profile (INI) files, with our own reader and writer under the platform's rules: section
// and key names compare without regard to case, blanks around names and values do not count, and
// a write changes only the lines of its key, keeping every other line of the file as it was.
// File names are Windows-style paths, relative ones taken from the working directory.
#include <string>

#include "platform/win32/WinTypes.h"

// With `section` null: the name of every section; with `key` null: the name of every key of the
// section. Each name is NUL-terminated and the list ends with a second NUL. Otherwise the value of
// the key, without one pair of enclosing quotes, or `defaultValue` (null reads as "") without its
// trailing blanks when the key is absent. Returns the characters written, not counting the last
// NUL; a value cut to fit returns size - 1 and a list cut to fit size - 2.
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                              LPCSTR fileName);
DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR fileName);
// Every "key=value" line of the section, as a list like the one above.
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);

// Sets one key, creating the file and the section when missing; a null value deletes the key and a
// null key the whole section. The file is replaced in one step, so a failed write leaves it as it
// was. Line breaks in a name or value become blanks (see ProfileLineText): they would split the line.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The text as a write puts it into the file: each line break a blank.
std::string ProfileLineText(const std::string& text);
