#pragma once
// Where the wind and the flying papers put things: in random horizontal directions, and among
// those only the ones ahead of the camera.
#include <cstdint>

#include "core/Matrix4.h"
#include "core/Vec3.h"

// The camera's viewing direction (its matrix turning (0, 0, 1)) flattened onto the ground.
Vec3 HorizontalForward(const Matrix4& camera);

// normalise(a, 0, b) of two fresh random draws, a first, each (random mod modulo) - offset.
Vec3 RandomHorizontalDirection(int32_t modulo, int32_t offset);

// Within 90 degrees of the forward direction, both of unit length.
bool IsAhead(const Vec3& direction, const Vec3& forward);

// Up to kAheadTries random directions as above; the first ahead of the forward one. False when
// every try pointed behind.
constexpr int kAheadTries = 6;
bool DrawDirectionAhead(const Vec3& forward, int32_t modulo, int32_t offset, Vec3& direction);
