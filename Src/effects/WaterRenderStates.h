#pragma once
// Device values the water's drawing passes share.
#include <cstring>

#include "core/Matrix4.h"
#include "platform/d3d8/d3d8.h"

// A float render or stage state, as the device takes it.
inline DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline D3DMATRIX ToD3DMatrix(const Matrix4& matrix = Matrix4()) {
  D3DMATRIX out;
  std::memcpy(out.m, matrix.m, sizeof out.m);
  return out;
}
