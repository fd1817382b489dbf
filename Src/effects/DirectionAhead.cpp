#include "effects/DirectionAhead.h"

#include "platform/crt/Rand.h"

Vec3 HorizontalForward(const Matrix4& camera) { return Vec3(camera.m[2][0], 0.0f, camera.m[2][2]).Normalized(); }

Vec3 RandomHorizontalDirection(int32_t modulo, int32_t offset) {
  auto a = static_cast<float>(crt::rand() % modulo - offset);
  auto b = static_cast<float>(crt::rand() % modulo - offset);
  return Vec3(a, 0.0f, b).Normalized();
}

// The sign of the cosine decides: a cosine that rounding takes past 1 is still dead ahead.
bool IsAhead(const Vec3& direction, const Vec3& forward) { return Vec3Dot(direction, forward) >= 0.0f; }

bool DrawDirectionAhead(const Vec3& forward, int32_t modulo, int32_t offset, Vec3& direction) {
  for (int attempt = 0; attempt < kAheadTries; ++attempt) {
    Vec3 candidate = RandomHorizontalDirection(modulo, offset);
    if (!IsAhead(candidate, forward)) continue;
    direction = candidate;
    return true;
  }
  return false;
}
