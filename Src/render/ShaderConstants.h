#pragma once
// Vertex shader constants from the engine's row-vector matrices: a shader multiplies column
// vectors, so each matrix goes in transposed, one row per register.
#include "core/DeviceMatrix.h"
#include "core/Matrix4.h"
#include "platform/d3d8/d3d8.h"

inline void SetConstant(IDirect3DDevice8* device, DWORD reg, float x, float y, float z, float w) {
  const float value[4] = {x, y, z, w};
  device->SetVertexShaderConstant(reg, value, 1);
}

inline void SetConstantMatrix(IDirect3DDevice8* device, DWORD first, const Matrix4& m) {
  float transposed[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) transposed[r][c] = m.m[c][r];
  device->SetVertexShaderConstant(first, transposed, 4);
}

// The device's world and view transforms with the given projection, and their products.
struct ShaderMatrices {
  ShaderMatrices(IDirect3DDevice8* device, const Matrix4& projection) : projection(projection) {
    D3DMATRIX transform;
    device->GetTransform(D3DTS_WORLD, &transform);
    world = FromD3DMatrix(transform);
    device->GetTransform(D3DTS_VIEW, &transform);
    view = FromD3DMatrix(transform);
    worldView = world * view;
    worldViewProjection = worldView * projection;
  }
  Matrix4 world, view, projection, worldView, worldViewProjection;
};
