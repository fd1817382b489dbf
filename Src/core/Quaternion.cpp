/*
 * Converts rotation matrices to quaternions and does component arithmetic and interpolation on
 * them. Both matrix conversions go through rotationOf, which picks the formula that divides by a
 * number well away from zero. The arithmetic functions write to out and return it, so calls can be
 * nested, as QuaternionSlerp does. None of them normalises its result.
 */
#include "core/Quaternion.h"

#include <cmath>

#include "core/Matrix3.h"
#include "core/Matrix4.h"

namespace {
// The rotation held in the 3 x 3 cells m; `one` is the constant of the homogeneous form.
Quaternion rotationOf(const float (&m)[3][3], float one) {
  // For a pure rotation with one = 1 this is 4w². The identity gives 4, so f is 0.25 and w is 0.25
  // / 0.25 = 1.
  float trace = m[0][0] + m[1][1] + m[2][2] + one;
  if (trace > 0.0f) {
    float f = 0.5f / std::sqrt(trace);
    return Quaternion(f * (m[1][2] - m[2][1]), f * (m[2][0] - m[0][2]), f * (m[0][1] - m[1][0]), 0.25f / f);
  }
  // With w at or near zero, solve for the largest of x, y and z first, so that s is not near zero.
  // A half turn about x has the diagonal 1, -1, -1: i is 0, s is 4 and x comes out as 1.
  int i = (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) ? 0 : (m[1][1] >= m[0][0] && m[1][1] >= m[2][2]) ? 1 : 2;
  int j = (i + 1) % 3, k = (i + 2) % 3;
  float s = 2.0f * std::sqrt(one + m[i][i] - m[j][j] - m[k][k]);
  float v[3];
  v[i] = s / 4.0f;
  v[j] = (m[i][j] + m[j][i]) / s;
  v[k] = (m[i][k] + m[k][i]) / s;
  return Quaternion(v[0], v[1], v[2], (m[j][k] - m[k][j]) / s);
}
}  // namespace

Quaternion& Quaternion::FromMatrix3(const Matrix3& m) { return *this = rotationOf(m.m, 1.0f); }

Quaternion& Quaternion::FromMatrix4(const Matrix4& m) {
  return *this = rotationOf(Matrix3().FromMatrix4(m).m, m.m[3][3]);
}

Quaternion* QuaternionAdd(Quaternion* out, const Quaternion& a, const Quaternion& b) {
  *out = Quaternion(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
  return out;
}

Quaternion* QuaternionSubtract(Quaternion* out, const Quaternion& a, const Quaternion& b) {
  *out = Quaternion(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
  return out;
}

Quaternion* QuaternionScale(Quaternion* out, const Quaternion& q, float s) {
  *out = Quaternion(q.x * s, q.y * s, q.z * s, q.w * s);
  return out;
}

Quaternion* QuaternionScaleSQ(Quaternion* out, float s, const Quaternion& q) { return QuaternionScale(out, q, s); }

Quaternion* QuaternionDivide(Quaternion* out, const Quaternion& q, float s) { return QuaternionScale(out, q, 1.0f / s); }

Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion& a, const Quaternion& b, float t) {
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  Quaternion to = b;
  // q and -q are the same rotation; negating one end takes the shorter way round.
  if (cosine < 0.0f) {
    QuaternionScale(&to, b, -1.0f);
    cosine = -cosine;
  }
  float wa = 1.0f - t, wb = t;
  // Keeps the sine below from being zero, and keeps a cosine that rounding pushed above 1 out of
  // acos.
  if (1.0f - cosine > 1e-10f) {
    float theta = std::acos(cosine);
    float sine = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sine;
    wb = std::sin(t * theta) / sine;
  }
  // The parts are built in temporaries and out is written last, so out may be a or b.
  Quaternion fromPart, toPart;
  return QuaternionAdd(out, *QuaternionScale(&fromPart, a, wa), *QuaternionScale(&toPart, to, wb));
}
