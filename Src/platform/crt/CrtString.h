#pragma once
// C-runtime string behaviour of the platform the engine was written for: case-insensitive
// compares in the "C" locale and number parsers that saturate at 32 bits.
#include <cstddef>
#include <cstdint>

namespace crt {

int stricmp(const char* a, const char* b);
int strnicmp(const char* a, const char* b, size_t n);

// atoi / atol of a 32-bit long: leading blanks, optional sign, decimal digits; saturates.
int32_t atoi(const char* text);
// strtoul with base 16 into 32 bits ("0x" optional); saturates at 0xFFFFFFFF.
uint32_t atohex(const char* text);
// atof in the "C" locale.
double atof(const char* text);
// strtod in the "C" locale: the number, and where its text ends (text itself when there is none).
double strtod(const char* text, const char** end);

}  // namespace crt
