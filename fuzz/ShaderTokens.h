#pragma once
// Token streams of exactly the input's whole tokens, so that a read past them is a read past
// the allocation.
#include <cstring>
#include <vector>

#include "platform/d3d8/D3D8Types.h"

namespace fuzz {

inline std::vector<DWORD> Tokens(const uint8_t* data, size_t size) {
  std::vector<DWORD> tokens(size / sizeof(DWORD));
  if (!tokens.empty()) std::memcpy(tokens.data(), data, tokens.size() * sizeof(DWORD));
  return tokens;
}

}  // namespace fuzz
