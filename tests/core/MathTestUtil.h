/*
 * Compares vectors and matrices within a tolerance and supplies a sample matrix for the math
 * tests. The matrix overloads share one cell-by-cell comparison and return a result to be wrapped
 * in EXPECT_TRUE, while the vector check reports its failures itself.
 */
#pragma once
// Comparisons for the math tests.
#include <gtest/gtest.h>

#include "core/Matrix3.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Vec3.h"

inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// N is deduced from the array type, so one body serves 3x3 and 4x4 cells. It stops at the first
// cell that differs by more than the tolerance; "cell 12" means row 1, column 2. A tolerance of 0
// accepts equal values only.
template <int N>
::testing::AssertionResult CellsNear(const float (&a)[N][N], const float (&b)[N][N], float tolerance) {
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c)
      if (std::fabs(a[r][c] - b[r][c]) > tolerance)
        return ::testing::AssertionFailure() << "cell " << r << c << ": " << a[r][c] << " vs " << b[r][c];
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatricesNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
  return CellsNear(a.m, b.m, tolerance);
}

inline ::testing::AssertionResult MatricesNear(const Matrix3& a, const Matrix3& b, float tolerance = 1e-5f) {
  return CellsNear(a.m, b.m, tolerance);
}

// A general matrix: rotation, non-uniform scale, translation and a projective column.
inline Matrix4 SampleMatrix() {
  const float cells[16] = {0.8f, 0.3f, -0.5f, 0.1f, -0.2f, 1.1f, 0.4f, 0.0f,
                           0.6f, -0.7f, 0.9f, 0.2f, 5.0f, -3.0f, 2.0f, 1.0f};
  // The cells are given row by row, so the translation (5, -3, 2) sits in row 3.
  return Matrix4(cells);
}
