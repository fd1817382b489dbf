/*
 * Inverts a rigid transform by transposing; a matrix with scale would not get its true inverse.
 */
#include "render/InvertRigidTransform.h"

Matrix4 InvertRigidTransform(const Matrix4& matrix) {
  Matrix4 inverse;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) inverse.m[r][c] = matrix.m[c][r];
  for (int c = 0; c < 3; ++c) {
    // Reads the rotation transposed above, so that loop must run first. Without rotation, a
    // translation of (5, 0, 0) becomes (-5, 0, 0).
    inverse.m[3][c] = -(matrix.m[3][0] * inverse.m[0][c] + matrix.m[3][1] * inverse.m[1][c] + matrix.m[3][2] * inverse.m[2][c]);
  }
  return inverse;
}

void InvertRigidTransformInPlace(Matrix4& matrix) { matrix = InvertRigidTransform(matrix); }
