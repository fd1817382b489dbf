#pragma once
// What every user of the device interfaces writes: releasing an interface and forgetting it, and
// a float render or stage state in the DWORD the device takes (and back).
#include <cstring>

#include "platform/win32/WinTypes.h"

template <typename T>
void ReleaseInterface(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

inline DWORD FloatBits(float value) {
  DWORD bits;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float FloatFromBits(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
