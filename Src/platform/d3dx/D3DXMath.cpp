#include "platform/d3dx/D3DXMath.h"

#include <cmath>

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                       float m24, float m31, float m32, float m33, float m34, float m41, float m42,
                       float m43, float m44)
    : D3DMATRIX{} {
  const float values[16] = {m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44};
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = values[i];
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, this, &other);
  return product;
}

bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
  for (int i = 0; i < 16; ++i)
    if (m[i / 4][i % 4] != other.m[i / 4][i % 4]) return false;
  return true;
}

float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z;
}

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3Dot(v, v)); }

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  *out = D3DXVECTOR3(v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z,
                     v1->x * v2->y - v1->y * v2->x);
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  float length = D3DXVec3Length(v);
  *out = length > 0 ? *v / length : D3DXVECTOR3();
  return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  const float in[4] = {v->x, v->y, v->z, v->w};
  float result[4];
  for (int column = 0; column < 4; ++column) {
    result[column] = 0;
    for (int row = 0; row < 4; ++row) result[column] += in[row] * m->m[row][column];
  }
  *out = D3DXVECTOR4(result[0], result[1], result[2], result[3]);
  return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 point(v->x, v->y, v->z, 1);
  D3DXVec4Transform(&point, &point, m);
  *out = D3DXVECTOR3(point.x, point.y, point.z) / point.w;
  return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 direction(v->x, v->y, v->z, 0);
  D3DXVec4Transform(&direction, &direction, m);
  *out = D3DXVECTOR3(direction.x, direction.y, direction.z);
  return out;
}

D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, float s) {
  float s2 = s * s, s3 = s2 * s;
  float h1 = 2 * s3 - 3 * s2 + 1, h2 = s3 - 2 * s2 + s, h3 = -2 * s3 + 3 * s2, h4 = s3 - s2;
  *out = *v1 * h1 + *t1 * h2 + *v2 * h3 + *t2 * h4;
  return out;
}

namespace {

D3DXMATRIX worldViewProjection(const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
  D3DXMATRIX combined;
  D3DXMatrixIdentity(&combined);
  if (world) combined = *world;
  if (view) combined *= *view;
  return combined * *projection;
}

}  // namespace

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
  D3DXMATRIX combined = worldViewProjection(projection, view, world);
  D3DXVECTOR3 clip;
  D3DXVec3TransformCoord(&clip, v, &combined);
  *out = D3DXVECTOR3(viewport->X + (1 + clip.x) * viewport->Width / 2,
                     viewport->Y + (1 - clip.y) * viewport->Height / 2,
                     viewport->MinZ + clip.z * (viewport->MaxZ - viewport->MinZ));
  return out;
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
  D3DXMATRIX inverse = worldViewProjection(projection, view, world);
  if (!D3DXMatrixInverse(&inverse, nullptr, &inverse)) return nullptr;
  D3DXVECTOR3 clip(2 * (v->x - viewport->X) / viewport->Width - 1,
                   1 - 2 * (v->y - viewport->Y) / viewport->Height,
                   (v->z - viewport->MinZ) / (viewport->MaxZ - viewport->MinZ));
  return D3DXVec3TransformCoord(out, &clip, &inverse);
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
  D3DXMATRIX product;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      for (int k = 0; k < 4; ++k) product.m[row][column] += m1->m[row][k] * m2->m[k][column];
  *out = product;
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX transposed;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) transposed.m[row][column] = m->m[column][row];
  *out = transposed;
  return out;
}

// Cofactor expansion through the 2 x 2 minors of the upper and lower row pairs.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  const float(*a)[4] = m->m;
  double s0 = double(a[0][0]) * a[1][1] - double(a[1][0]) * a[0][1];
  double s1 = double(a[0][0]) * a[1][2] - double(a[1][0]) * a[0][2];
  double s2 = double(a[0][0]) * a[1][3] - double(a[1][0]) * a[0][3];
  double s3 = double(a[0][1]) * a[1][2] - double(a[1][1]) * a[0][2];
  double s4 = double(a[0][1]) * a[1][3] - double(a[1][1]) * a[0][3];
  double s5 = double(a[0][2]) * a[1][3] - double(a[1][2]) * a[0][3];
  double c5 = double(a[2][2]) * a[3][3] - double(a[3][2]) * a[2][3];
  double c4 = double(a[2][1]) * a[3][3] - double(a[3][1]) * a[2][3];
  double c3 = double(a[2][1]) * a[3][2] - double(a[3][1]) * a[2][2];
  double c2 = double(a[2][0]) * a[3][3] - double(a[3][0]) * a[2][3];
  double c1 = double(a[2][0]) * a[3][2] - double(a[3][0]) * a[2][2];
  double c0 = double(a[2][0]) * a[3][1] - double(a[3][0]) * a[2][1];
  double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (determinant) *determinant = static_cast<float>(det);
  if (det == 0) return nullptr;
  double k = 1 / det;
  const double inverse[16] = {
      (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k,  (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k,
      (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k,  (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k,
      (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k, (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k,
      (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k, (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k,
      (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k,  (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k,
      (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k,  (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k,
      (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k, (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k,
      (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k, (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k,
  };
  for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = static_cast<float>(inverse[i]);
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z) {
  *out = D3DXMATRIX(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, axis);
  float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                    t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                    t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
                    0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 zAxis = *at - *eye, xAxis, yAxis;
  D3DXVec3Normalize(&zAxis, &zAxis);
  D3DXVec3Cross(&xAxis, up, &zAxis);
  D3DXVec3Normalize(&xAxis, &xAxis);
  D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
  *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0, xAxis.y, yAxis.y, zAxis.y, 0, xAxis.z, yAxis.z, zAxis.z, 0,
                    -D3DXVec3Dot(&xAxis, eye), -D3DXVec3Dot(&yAxis, eye), -D3DXVec3Dot(&zAxis, eye), 1);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar) {
  float yScale = 1 / std::tan(fovY / 2), xScale = yScale / aspect;
  float depth = zFar / (zFar - zNear);
  *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -zNear * depth, 0);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar) {
  *out = D3DXMATRIX(2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1 / (zFar - zNear), 0, 0, 0,
                    zNear / (zNear - zFar), 1);
  return out;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                               const D3DXVECTOR3* p3) {
  D3DXVECTOR3 edge1 = *p2 - *p1, edge2 = *p3 - *p1, normal;
  D3DXVec3Cross(&normal, &edge1, &edge2);
  D3DXVec3Normalize(&normal, &normal);
  *out = D3DXPLANE(normal.x, normal.y, normal.z, -D3DXVec3Dot(&normal, p1));
  return out;
}

float D3DXPlaneDotCoord(const D3DXPLANE* plane, const D3DXVECTOR3* v) {
  return plane->a * v->x + plane->b * v->y + plane->c * v->z + plane->d;
}

D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* plane, const D3DXVECTOR3* v1,
                                    const D3DXVECTOR3* v2) {
  D3DXVECTOR3 normal(plane->a, plane->b, plane->c), direction = *v2 - *v1;
  float along = D3DXVec3Dot(&normal, &direction);
  if (along == 0) return nullptr;
  *out = *v1 + direction * (-D3DXPlaneDotCoord(plane, v1) / along);
  return out;
}
