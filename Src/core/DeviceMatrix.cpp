/*
 * Moves matrices between the engine and Direct3D 8 by plain copy, and hands the device a converted
 * one as a transform.
 */
#include "core/DeviceMatrix.h"

#include <cstring>

D3DMATRIX ToD3DMatrix(const Matrix4& matrix) {
  D3DMATRIX out;
  std::memcpy(out.m, matrix.m, sizeof out.m);
  return out;
}

Matrix4 FromD3DMatrix(const D3DMATRIX& matrix) { return Matrix4(&matrix.m[0][0]); }

void SetDeviceTransform(IDirect3DDevice8* device, D3DTRANSFORMSTATETYPE state, const Matrix4& matrix) {
  const D3DMATRIX d3d = ToD3DMatrix(matrix);
  device->SetTransform(state, &d3d);
}
