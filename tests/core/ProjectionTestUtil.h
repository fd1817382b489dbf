#pragma once
// Projections for the frustum tests, built as the renderer builds them.
#include <cmath>

#include "Matrix4.h"

constexpr float kTestPi = 3.14159265f;

// Left-handed perspective with a vertical field of view.
inline Matrix4 PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  float yScale = 1.0f / std::tan(fovY / 2), q = zf / (zf - zn);
  Matrix4 m(0.0f);
  m.m[0][0] = yScale / aspect;
  m.m[1][1] = yScale;
  m.m[2][2] = q;
  m.m[2][3] = 1.0f;
  m.m[3][2] = -zn * q;
  m.m[3][3] = 0.0f;
  return m;
}
