// The Linux process entry. The game reads no command line.
#include <clocale>
#include <cstdio>
#include <locale>

#include "platform/win32/EntryPoint.h"
#include "platform/win32/SdlVideo.h"

namespace {
// Stands for the module's instance handle; only its address is used.
char moduleInstance;
}  // namespace

int main() {
  // Number text is read and written the platform's way: with a point, never a locale's comma.
  std::setlocale(LC_ALL, "C");
  std::locale::global(std::locale::classic());
  // Without a display the game would run unseen, and only a signal could stop it.
  if (!StartSdlVideo() || !SdlVideoHasDisplay()) {
    const std::string& reason = SdlVideoFailure();
    std::fprintf(stderr, "quenmar: no display could be opened%s%s%s\n", reason.empty() ? "" : " (",
                 reason.c_str(), reason.empty() ? "" : ")");
    return 1;
  }
  char commandLine[] = "";
  return WinMain(&moduleInstance, nullptr, commandLine, SW_SHOWDEFAULT);
}
