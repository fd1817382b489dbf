#pragma once
// Symbolic names of the renderer's result codes, for error reports and exception texts.
#include <cstdint>

// The name of the first row with the code, or null when the table has none. Codes repeat across
// components; the earlier component decides.
const char* GetDXErrorName(uint32_t code);
// The name, or "Unknown error".
const char* DescribeDXError(uint32_t code);
