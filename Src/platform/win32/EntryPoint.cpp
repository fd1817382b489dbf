// The Linux process entry. The game reads no command line.
#include <clocale>
#include <locale>

#include "platform/win32/EntryPoint.h"

namespace {
// Stands for the module's instance handle; only its address is used.
char moduleInstance;
}  // namespace

int main() {
  // Number text is read and written the platform's way: with a point, never a locale's comma.
  std::setlocale(LC_ALL, "C");
  std::locale::global(std::locale::classic());
  char commandLine[] = "";
  return WinMain(&moduleInstance, nullptr, commandLine, SW_SHOWDEFAULT);
}
