// The registry's file store ("registry.txt"): the game's language look-up, every kind of
// query, and a write that rewrites the store it read.
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "frontend/Localization.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Registry.h"

// Redirects the configuration folder to the scratch folder once a process, writes the input there
// as the store, then looks values up under one root key and sets one under another. The
// redirection has to come before the first registry call, and a failed one aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool storeHere = [] {
    std::filesystem::create_directories(fuzz::ScratchDirectory() + "/quenmar");
    return setenv("XDG_CONFIG_HOME", fuzz::ScratchDirectory().c_str(), 1) == 0;
  }();
  if (!storeHere) std::abort();
  fuzz::WriteScratchFile("quenmar/registry.txt", data, size);
  ReadLanguageId();
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quenmar\\Settings", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    BYTE value[64];
    DWORD type = 0, length = sizeof value;
    RegQueryValueEx(key, "", nullptr, &type, value, &length);
    // Only two bytes are offered here, so a longer value meets a buffer too small for it.
    length = 2;
    RegQueryValueEx(key, "Name", nullptr, &type, value, &length);
    // With no buffer the query asks only for the value's size.
    RegQueryValueEx(key, "Name", nullptr, &type, nullptr, &length);
    RegCloseKey(key);
  }
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quenmar", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                     nullptr, &key, nullptr) == ERROR_SUCCESS) {
    const DWORD number = 7;
    RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
  }
  return 0;
}
