#pragma once
// The inverse of a matrix that only rotates and translates: the transposed rotation, and the
// translation taken back through it.
#include "core/Matrix4.h"

Matrix4 InvertRigidTransform(const Matrix4& matrix);
void InvertRigidTransformInPlace(Matrix4& matrix);
