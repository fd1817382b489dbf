#pragma once
// A rotation as (x, y, z, w); (0, 0, 0, 1) is no rotation.
struct Matrix3;
struct Matrix4;

struct Quaternion {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  Quaternion() = default;
  Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // The rotation of a matrix. Matrix4::FromQuaternion of q gives back q or -q.
  Quaternion& FromMatrix3(const Matrix3& m);
  // The same on the upper 3 x 3, with m33 in place of the constant 1.
  Quaternion& FromMatrix4(const Matrix4& m);
};

Quaternion* QuaternionAdd(Quaternion* out, const Quaternion& a, const Quaternion& b);
Quaternion* QuaternionSubtract(Quaternion* out, const Quaternion& a, const Quaternion& b);
Quaternion* QuaternionScale(Quaternion* out, const Quaternion& q, float s);
Quaternion* QuaternionScaleSQ(Quaternion* out, float s, const Quaternion& q);
Quaternion* QuaternionDivide(Quaternion* out, const Quaternion& q, float s);
// Shortest-arc spherical interpolation; linear weights where a and b (nearly) coincide.
Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion& a, const Quaternion& b, float t);
