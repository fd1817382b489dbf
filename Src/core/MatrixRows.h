#pragma once
// Row operations shared by Matrix3 and Matrix4.
#include <cmath>

// Turns rows p and q in their plane: p' = c p - s q, q' = s p + c q. With (p, q) = (1, 2),
// (2, 0) and (0, 1) this is the in-place rotation about X, Y and Z.
template <int N>
void TurnRows(float (&m)[N][N], int p, int q, float s, float c) {
  for (int k = 0; k < N; ++k) {
    float a = m[p][k], b = m[q][k];
    m[p][k] = c * a - s * b;
    m[q][k] = s * a + c * b;
  }
}
