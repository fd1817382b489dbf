/*
 * Reads setting text as booleans and numbers. Empty text gives the caller's default in each
 * parser; beyond that only ParseBool falls back to it, for a word it does not know, while the
 * number parsers return whatever their reader makes of the text.
 */
#include "core/ParseValue.h"

#include "core/StringUtil.h"
#include "platform/crt/CrtString.h"

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// strtoul of a 32-bit unsigned long: blanks, optional sign, digits; saturates, then a minus
// sign negates.
uint32_t unsignedDecimal(const char* text) {
  while (isBlank(*text)) ++text;
  bool negative = false;
  // The sign is consumed either way, but only a minus is remembered.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<uint64_t>(*text - '0');
    // Tested after each digit, so the 64-bit value cannot overflow. This returns before the sign
    // is applied: "-4294967296" gives 4294967295.
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  auto result = static_cast<uint32_t>(value);
  // Wraps modulo 2^32: "-1" gives 4294967295. Text without digits gives 0.
  return negative ? 0u - result : result;
}
}  // namespace

bool ParseBool(const std::string& text, bool defaultValue) {
  if (text.empty()) return defaultValue;
  std::string word = ToLower(text);
  if (word == "disable" || word == "false" || word == "off" || word == "0") return false;
  if (word == "enable" || word == "true" || word == "on" || word == "1") return true;
  return defaultValue;
}

int32_t ParseInt(const std::string& text, int32_t defaultValue) {
  return text.empty() ? defaultValue : crt::atoi(text.c_str());
}

uint32_t ParseUInt(const std::string& text, uint32_t defaultValue) {
  return text.empty() ? defaultValue : unsignedDecimal(text.c_str());
}

uint32_t ParseHex(const std::string& text, uint32_t defaultValue) {
  return text.empty() ? defaultValue : crt::atohex(text.c_str());
}

float ParseFloat(const std::string& text, float defaultValue) {
  return text.empty() ? defaultValue : static_cast<float>(crt::atof(text.c_str()));
}
