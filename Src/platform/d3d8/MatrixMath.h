#pragma once
// The few matrix operations the device needs on the CPU, in Direct3D's row-vector convention.
#include "platform/d3d8/D3D8Types.h"

namespace d3d8 {

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);  // a then b
D3DMATRIX Transpose(const D3DMATRIX& m);
// The identity when m is singular.
D3DMATRIX Inverse(const D3DMATRIX& m);
// (x, y, z, w) x m.
void TransformRow(const float in[4], const D3DMATRIX& m, float out[4]);
// m x (x, y, z, w) as a column.
void TransformColumn(const D3DMATRIX& m, const float in[4], float out[4]);

}  // namespace d3d8
