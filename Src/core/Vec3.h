#pragma once
// The engine's 3-vector. Points are row vectors: they transform as v x M, as the renderer's
// fixed-function pipeline does.
#include <cmath>

struct Matrix3;
struct Matrix4;

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  Vec3() = default;
  Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  float Length() const { return std::sqrt(x * x + y * y + z * z); }

  // Too short to have a direction: callers get "up" rather than NaNs.
  void Normalize() {
    float length = Length();
    if (length < 1e-10f) {
      *this = Vec3(0.0f, 1.0f, 0.0f);
      return;
    }
    x /= length;
    y /= length;
    z /= length;
  }
  Vec3 Normalized() const {
    Vec3 v = *this;
    v.Normalize();
    return v;
  }
  // Returns the old length; a zero vector stays zero.
  float NormalizeLength() {
    float length = Length();
    if (length != 0.0f) {
      x /= length;
      y /= length;
      z /= length;
    }
    return length;
  }

  // A unit vector at right angles to this one.
  Vec3 Perpendicular() const;

  // v x M (3 x 3).
  Vec3 TransformMatrix3(const Matrix3& m) const;
  // (x, y, z, 1) x M, divided by w only when w is not exactly 1.
  Vec3 TransformCoord(const Matrix4& m) const;

  void AddAssign(const Vec3& v) { *this += v; }
  Vec3& operator+=(const Vec3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  Vec3& operator-=(const Vec3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  Vec3 operator-() const { return Vec3(-x, -y, -z); }
  bool operator==(const Vec3&) const = default;
};

inline Vec3 operator+(Vec3 a, const Vec3& b) { return a += b; }
inline Vec3 operator-(Vec3 a, const Vec3& b) { return a -= b; }
inline Vec3 operator*(Vec3 v, float s) { return v *= s; }
inline Vec3 operator*(float s, Vec3 v) { return v *= s; }

inline float Vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The out-parameter forms may alias their inputs.
inline Vec3* Vec3Cross(Vec3* out, const Vec3& a, const Vec3& b) {
  *out = Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  return out;
}
inline Vec3* Vec3Add(Vec3* out, const Vec3& a, const Vec3& b) {
  *out = a + b;
  return out;
}
inline Vec3* Vec3Subtract(Vec3* out, const Vec3& a, const Vec3& b) {
  *out = a - b;
  return out;
}
inline Vec3* Vec3Scale(Vec3* out, const Vec3& v, float s) {
  *out = v * s;
  return out;
}
inline Vec3* Vec3Lerp(Vec3* out, const Vec3& a, const Vec3& b, float t) {
  *out = a + t * (b - a);
  return out;
}
inline Vec3* Vec3Modulate(Vec3* out, const Vec3& a, const Vec3& b) {
  *out = Vec3(a.x * b.x, a.y * b.y, a.z * b.z);
  return out;
}

Vec3* Vec3TransformMatrix3(Vec3* out, const Vec3& v, const Matrix3& m);
Vec3* Vec3TransformCoord(Vec3* out, const Vec3& v, const Matrix4& m);
Vec3* Vec3TransformCoordMV(Vec3* out, const Matrix4& m, const Vec3& v);
