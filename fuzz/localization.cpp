// Language files ("Language\*.txt"): the table they fill, and the formats the game prints
// through it with its own arguments.
#include <cstdio>

#include "FuzzSupport.h"
#include "frontend/Localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteScratchFile("Language.txt", data, size);
  LoadLocalization(path.c_str());
  char line[256];
  std::snprintf(line, sizeof line, TranslateFormat("Failed Locating Host with ID:  %d\n"), 3);
  std::snprintf(line, sizeof line, TranslateFormat("Failed Hosting:  0x%X\n"), 0x80004005u);
  std::snprintf(line, sizeof line, TranslateFormat("Saving game: %s"), "game1");
  std::snprintf(line, sizeof line, "%s", Translate("Your turn"));
  std::snprintf(line, sizeof line, "%s", Translate(""));
  return 0;
}
