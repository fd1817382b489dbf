// Profile (INI) files such as "Config.ini": every section and key listed and read back, into
// buffers that fit and into buffers too small, then one key written into the file.
#include <vector>

#include "FuzzSupport.h"
#include "platform/win32/IniFile.h"

namespace {

// The names of a NUL-separated list that ends with a second NUL.
std::vector<std::string> names(const char* list, size_t length) {
  std::vector<std::string> out;
  for (size_t at = 0; at < length && list[at]; at += out.back().size() + 1) out.emplace_back(list + at);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteScratchFile("Config.ini", data, size);
  const char* file = path.c_str();
  static char buffer[4096], small[8];
  DWORD length = GetPrivateProfileSectionNames(buffer, sizeof buffer, file);
  GetPrivateProfileSectionNames(small, sizeof small, file);
  std::vector<std::string> sections = names(buffer, length);
  for (const std::string& section : sections) {
    GetPrivateProfileSection(section.c_str(), small, sizeof small, file);
    DWORD keysLength = GetPrivateProfileString(section.c_str(), nullptr, "", buffer, sizeof buffer, file);
    for (const std::string& key : names(buffer, keysLength)) {
      GetPrivateProfileString(section.c_str(), key.c_str(), "none", small, sizeof small, file);
      char value[256];
      GetPrivateProfileString(section.c_str(), key.c_str(), "none", value, sizeof value, file);
    }
  }
  WritePrivateProfileString(sections.empty() ? "OPTIONS" : sections.front().c_str(), "Gamma", "1.5", file);
  GetPrivateProfileString("OPTIONS", "Gamma", "", buffer, sizeof buffer, file);
  return 0;
}
