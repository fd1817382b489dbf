#include "platform/win32/CodePage.h"

#include <string>

#include "platform/win32/LastError.h"

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five unassigned bytes map to the
// control characters of the same value, as Windows does.
const char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t AnsiToUnit(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kHighControls[c - 0x80];
  return c;
}

// -1 when the code point has no byte in Windows-1252.
int CodePointToAnsi(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == cp) return 0x80 + i;
  return -1;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// The length of the sequence a lead byte starts, or 0 when it cannot start one.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 6) return 2;
  if ((lead >> 4) == 14) return 3;
  if ((lead >> 3) == 30) return 4;
  return 0;
}

constexpr char32_t kMalformed = 0xFFFFFFFF;

// Decodes the sequence at s[0..length); kMalformed when it is cut short, overlong or no
// character.
char32_t DecodeSequence(const unsigned char* s, int length, int available) {
  static const unsigned char kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  static const char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (length == 0 || length > available) return kMalformed;
  char32_t cp = s[0] & kLeadMask[length];
  for (int k = 1; k < length; ++k) {
    if ((s[k] & 0xC0) != 0x80) return kMalformed;
    cp = (cp << 6) | (s[k] & 0x3F);
  }
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kMalformed;
  return cp;
}

// Each byte that does not begin a well-formed sequence becomes one U+FFFD, and `malformed` is set.
std::u16string DecodeUtf8(const unsigned char* s, int n, bool& malformed) {
  std::u16string out;
  for (int i = 0; i < n;) {
    int length = SequenceLength(s[i]);
    char32_t cp = DecodeSequence(s + i, length, n - i);
    if (cp == kMalformed) {
      out += u'\xFFFD';
      malformed = true;
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += length;
  }
  return out;
}

std::u16string DecodeAnsi(const unsigned char* s, int n) {
  std::u16string out(static_cast<size_t>(n), u'\0');
  for (int i = 0; i < n; ++i) out[i] = AnsiToUnit(s[i]);
  return out;
}

// Walks the UTF-16 code points; a lone surrogate counts as a code point of its own.
template <typename Emit>
void ForEachCodePoint(const WCHAR* s, int n, Emit emit) {
  for (int i = 0; i < n; ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    emit(cp);
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsAnsi(UINT codePage) { return codePage == CP_ACP || codePage == 1252; }

template <typename Text>
int CopyOut(const Text& text, typename Text::value_type* destination, int destinationLength) {
  int needed = static_cast<int>(text.size());
  if (destinationLength == 0) return needed;
  if (!destination || destinationLength < needed) return 0;
  for (int i = 0; i < needed; ++i) destination[i] = text[i];
  return needed;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                        WCHAR* destination, int destinationLength) {
  if (!source || destinationLength < 0 || (!IsAnsi(codePage) && codePage != CP_UTF8)) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(source);
  int n = sourceLength;
  if (n < 0) n = static_cast<int>(std::char_traits<char>::length(source)) + 1;
  bool malformed = false;
  std::u16string text = codePage == CP_UTF8 ? DecodeUtf8(bytes, n, malformed) : DecodeAnsi(bytes, n);
  if (malformed && (flags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return CopyOut(text, destination, destinationLength);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* source, int sourceLength,
                        LPSTR destination, int destinationLength, LPCSTR defaultChar,
                        BOOL* usedDefault) {
  if (usedDefault) *usedDefault = FALSE;
  if (!source || destinationLength < 0 || (!IsAnsi(codePage) && codePage != CP_UTF8)) return 0;
  int n = sourceLength;
  if (n < 0) n = static_cast<int>(std::char_traits<char16_t>::length(source)) + 1;
  char fallback = defaultChar && *defaultChar ? *defaultChar : '?';
  std::string text;
  ForEachCodePoint(source, n, [&](char32_t cp) {
    if (codePage == CP_UTF8) return AppendUtf8(text, cp);
    int byte = CodePointToAnsi(cp);
    if (byte < 0) {
      byte = static_cast<unsigned char>(fallback);
      if (usedDefault) *usedDefault = TRUE;
    }
    text += static_cast<char>(byte);
  });
  return CopyOut(text, destination, destinationLength);
}
