#pragma once
// The program's entry as the platform calls it: the Linux process entry runs it on the main
// thread in the "C" locale. It belongs to the application shell.
#include "platform/win32/WinTypes.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
