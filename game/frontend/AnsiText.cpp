#include "frontend/AnsiText.h"

#include <cstring>

#include "platform/win32/CodePage.h"

std::u16string AnsiToWide(const char* text, size_t maxUnits) {
  size_t length = strlen(text);
  std::u16string wide(length, u'\0');
  if (length) {
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(),
                        static_cast<int>(length));
  }
  if (wide.size() > maxUnits) wide.resize(maxUnits);
  return wide;
}

std::string WideToAnsi(const char16_t* text, size_t units) {
  std::string ansi(units, '\0');
  if (units == 0) return ansi;
  int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), ansi.data(),
                              static_cast<int>(units), nullptr, nullptr);
  ansi.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return ansi;
}
