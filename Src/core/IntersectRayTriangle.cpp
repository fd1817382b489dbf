/*
 * Solves origin + t * direction = v0 + u * e1 + v * e2 by Cramer's rule, with det as the common
 * divisor. Each bound is tested as soon as its value is known, so a miss can leave u and v written
 * but never t.
 */
#include "core/IntersectRayTriangle.h"

bool IntersectRayTriangle(const Vec3& origin, const Vec3& direction, const Vec3& v0, const Vec3& v1, const Vec3& v2,
                          float* t, float* u, float* v) {
  Vec3 e1 = v1 - v0, e2 = v2 - v0;
  Vec3 p;
  Vec3Cross(&p, direction, e2);
  float det = Vec3Dot(e1, p);
  if (det > -1e-6f && det < 1e-6f) return false;
  float f = 1.0f / det;
  Vec3 q0 = origin - v0;
  *u = f * Vec3Dot(q0, p);
  if (*u < 0.0f || *u > 1.0f) return false;
  Vec3 q;
  Vec3Cross(&q, q0, e1);
  *v = f * Vec3Dot(direction, q);
  if (*v < 0.0f || *u + *v > 1.0f) return false;
  *t = f * Vec3Dot(e2, q);
  return true;
}
