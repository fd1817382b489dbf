#pragma once
// Device values the water's drawing passes share.
#include <cstring>

#include "core/Matrix4.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3d8/d3d8.h"

inline D3DMATRIX ToD3DMatrix(const Matrix4& matrix = Matrix4()) {
  D3DMATRIX out;
  std::memcpy(out.m, matrix.m, sizeof out.m);
  return out;
}
