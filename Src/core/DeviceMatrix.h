#pragma once
// The device keeps its transforms in the engine's own layout (row vectors, translation in row 3),
// so a matrix crosses to the device and back cell for cell, never transposed.
#include "core/Matrix4.h"
#include "platform/d3d8/d3d8.h"

// With no argument, the identity.
D3DMATRIX ToD3DMatrix(const Matrix4& matrix = Matrix4());
Matrix4 FromD3DMatrix(const D3DMATRIX& matrix);
void SetDeviceTransform(IDirect3DDevice8* device, D3DTRANSFORMSTATETYPE state, const Matrix4& matrix);
