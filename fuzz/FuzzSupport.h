#pragma once
// What the targets share: the entry point every fuzzer driver calls, and a scratch folder for
// loaders that read their bytes from a file.
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// A folder of this process, made empty at the first call and removed at exit. The working
// directory moves there, so that loaders of relative paths ("data.pak") read what a target wrote.
const std::string& ScratchDirectory();
// Writes the bytes to a file of the scratch folder and returns its full path.
std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size);

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace fuzz
