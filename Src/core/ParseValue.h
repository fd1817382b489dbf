#pragma once
// Typed reads of setting texts. An empty text gives the caller's default; a non-empty text that
// is not a number reads as 0 from the number parsers. Only ParseBool falls back to the default
// for text it does not know.
#include <cstdint>
#include <string>

// "disable", "false", "off", "0" and "enable", "true", "on", "1", in any letter case; nothing
// else, not even " 1".
bool ParseBool(const std::string& text, bool defaultValue);
// The leading signed base-10 number.
int32_t ParseInt(const std::string& text, int32_t defaultValue);
// The leading base-10 number read as unsigned; a minus sign wraps, as the C library's does.
uint32_t ParseUInt(const std::string& text, uint32_t defaultValue);
// The leading base-16 number, "0x" optional: ARGB colours written as eight digits.
uint32_t ParseHex(const std::string& text, uint32_t defaultValue);
// The leading decimal number, in the "C" locale.
float ParseFloat(const std::string& text, float defaultValue);
