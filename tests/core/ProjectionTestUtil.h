#pragma once
// Projections for the frustum tests, built by the renderer's utility library.
#include "core/DeviceMatrix.h"
#include "core/Matrix4.h"
#include "platform/d3dx/D3DXMath.h"

constexpr float kTestPi = D3DX_PI;

// Left-handed perspective with a vertical field of view.
inline Matrix4 PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, fovY, aspect, zn, zf);
  return FromD3DMatrix(projection);
}
