#pragma once
// Starting a program from a command line, never through a shell: the line is split into words
// by the platform's rules (blanks separate, double quotes group, backslashes escape quotes) and
// the first word is run with the others as its arguments, found on PATH unless it names a path.
// The line is in the ANSI code page; the program gets its words in UTF-8. Nothing waits for the program; its window state (`show`) means nothing here.
#include "platform/win32/WinTypes.h"

// Above 31 when the program started; else ERROR_FILE_NOT_FOUND, ERROR_BAD_FORMAT or 0.
UINT WinExec(LPCSTR commandLine, UINT show);
