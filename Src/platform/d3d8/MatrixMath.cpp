#include "platform/d3d8/MatrixMath.h"

#include <cmath>

#include "platform/d3d8/DeviceState.h"

namespace d3d8 {

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

D3DMATRIX Transpose(const D3DMATRIX& m) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
  return r;
}

D3DMATRIX Inverse(const D3DMATRIX& m) {
  // Gauss-Jordan with partial pivoting, in double precision.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = m.m[i][j];
      a[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  for (int column = 0; column < 4; ++column) {
    int pivot = column;
    for (int row = column + 1; row < 4; ++row)
      if (std::fabs(a[row][column]) > std::fabs(a[pivot][column])) pivot = row;
    if (std::fabs(a[pivot][column]) < 1e-30) return IdentityMatrix();
    if (pivot != column)
      for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[column][j]);
    double scale = 1.0 / a[column][column];
    for (int j = 0; j < 8; ++j) a[column][j] *= scale;
    for (int row = 0; row < 4; ++row) {
      if (row == column) continue;
      double factor = a[row][column];
      for (int j = 0; j < 8; ++j) a[row][j] -= factor * a[column][j];
    }
  }
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = float(a[i][j + 4]);
  return r;
}

void TransformRow(const float in[4], const D3DMATRIX& m, float out[4]) {
  for (int j = 0; j < 4; ++j)
    out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
}

void TransformColumn(const D3DMATRIX& m, const float in[4], float out[4]) {
  for (int i = 0; i < 4; ++i)
    out[i] = m.m[i][0] * in[0] + m.m[i][1] * in[1] + m.m[i][2] * in[2] + m.m[i][3] * in[3];
}

}  // namespace d3d8
